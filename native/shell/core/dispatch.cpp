#include "shell/core/dispatch.h"

#include "shell/core/app.h"
#include "shell/core/call_marks.h"
#include "shell/core/log.h"

namespace shell {

std::optional<CommandKey> parse_command_key(std::string_view key) {
  constexpr std::string_view prefix = "plugin:";
  if (key.substr(0, prefix.size()) != prefix) return std::nullopt;
  auto rest = key.substr(prefix.size());
  auto bar = rest.find('|');
  if (bar == std::string_view::npos || bar == 0) return std::nullopt;
  return CommandKey{std::string(rest.substr(0, bar)), std::string(rest.substr(bar + 1))};
}

Dispatcher::Dispatcher(App& app, AdmitFn admit, std::vector<Plugin> plugins, std::vector<Plugin> modules)
    : app_(app), admit_(std::move(admit)), plugins_(std::move(plugins)), modules_(std::move(modules)) {}

void Dispatcher::dispatch(std::string_view key, Json args, std::string window, std::string webview,
                          CallOrigin origin, std::shared_ptr<Reply> reply) {
  mark_call(CallMark::Received, window, key, origin.call);
  // Read once: the admission rule and the routing below share it.
  const auto parsed = parse_command_key(key);
  Admission admission;
  if (admit_) {
    admission = admit_(key, parsed ? std::string_view(parsed->plugin) : std::string_view(), window, webview, origin);
  } else {
    admission.admitted = false;
    admission.error = "Command " + std::string(key) + " not allowed: no access table";
  }
  if (!admission.admitted) {
    log_debug("shell::dispatch", admission.error);
    reply->reject(admission.error);
    return;
  }
  if (!parsed) {
    reply->reject("Command " + std::string(key) + " not found");
    return;
  }
  Invocation call;
  call.plugin = parsed->plugin;
  call.command = parsed->command;
  call.args = args.is_null() ? Json::object() : std::move(args);
  call.window = std::move(window);
  call.webview = std::move(webview);
  call.origin = std::move(origin);
  call.scopes = std::move(admission.scopes);
  call.app = &app_;
  call.reply = reply;
  std::string name = call.command;
  for (auto* list : {&plugins_, &modules_}) {
    for (auto& p : *list) {
      if (p.id != call.plugin) continue;
      if (p.invoke && p.invoke(call)) return;
      reply->reject("Command " + name + " not found");
      return;
    }
  }
  reply->reject("Command " + name + " not found");
}

}  // namespace shell
