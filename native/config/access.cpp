#include "config/access.h"

#include <stdexcept>

namespace config {
namespace {

std::string refusal(std::string_view key) {
  return "Command " + std::string(key) + " not allowed by the access table";
}

bool any_matches(const std::vector<Glob>& patterns, std::string_view label) {
  for (const auto& g : patterns)
    if (g.matches(label)) return true;
  return false;
}

bool grant_fits(const CommandGrant& g, const CallSite& call) {
  if (g.origin.local != call.local) return false;
  if (!g.origin.local && !(g.origin.remote_url && g.origin.remote_url->matches(call.url)))
    return false;
  return any_matches(g.webview_patterns, call.webview) ||
         any_matches(g.window_patterns, call.window);
}

}  // namespace

CommandGrant make_grant(GrantOrigin origin, std::initializer_list<std::string_view> windows,
                        std::initializer_list<std::string_view> webviews,
                        std::optional<std::uint64_t> scope_id) {
  auto compile_all = [](std::initializer_list<std::string_view> patterns) {
    std::vector<Glob> out;
    for (auto p : patterns) {
      auto g = Glob::compile(p);
      if (!g) throw std::runtime_error("invalid label pattern \"" + std::string(p) + "\"");
      out.push_back(std::move(*g));
    }
    return out;
  };
  return CommandGrant{std::move(origin), compile_all(windows), compile_all(webviews), scope_id};
}

shell::CallScopes global_scope(const AccessTable& table, std::string_view id) {
  shell::CallScopes scopes;
  if (auto global = table.global_scopes.find(id); global != table.global_scopes.end()) {
    scopes.global_allow = global->second.allow;
    scopes.global_deny = global->second.deny;
  }
  return scopes;
}

Admission admit(const AccessTable& table, const CallSite& call) {
  Admission result;
  if (table.denied_commands.contains(call.key)) {
    result.error = refusal(call.key);
    return result;
  }
  auto it = table.allowed_commands.find(call.key);
  if (it == table.allowed_commands.end() || call.plugin.empty()) {
    result.error = refusal(call.key);
    return result;
  }
  bool selected = false;
  for (const CommandGrant& g : it->second) {
    if (!grant_fits(g, call)) continue;
    selected = true;
    if (!g.scope_id) continue;
    auto scope = table.command_scopes.find(*g.scope_id);
    if (scope == table.command_scopes.end()) continue;
    auto& s = result.scopes;
    s.command_allow.insert(s.command_allow.end(), scope->second.allow.begin(), scope->second.allow.end());
    s.command_deny.insert(s.command_deny.end(), scope->second.deny.begin(), scope->second.deny.end());
  }
  if (!selected) {
    result.scopes = {};
    result.error = refusal(call.key);
    return result;
  }
  auto global = global_scope(table, call.plugin);
  result.scopes.global_allow = std::move(global.global_allow);
  result.scopes.global_deny = std::move(global.global_deny);
  result.admitted = true;
  return result;
}

shell::AdmitFn admission_rule(std::shared_ptr<const AccessTable> table) {
  return [table = std::move(table)](std::string_view key, std::string_view plugin, std::string_view window,
                                    std::string_view webview, const shell::CallOrigin& origin) {
    return admit(*table, CallSite{key, plugin, window, webview, origin.local, origin.url});
  };
}

}  // namespace config
