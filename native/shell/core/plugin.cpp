#include "shell/core/plugin.h"

#include <memory>

#include "shell/core/app.h"
#include "shell/core/call_marks.h"
#include "shell/core/worker_pool.h"

namespace shell {

namespace {

Outcome run_body(const Command& c, Invocation& call) {
  mark_call(CallMark::Started, call.window, c.name, call.origin.call);
  Outcome o = c.body(call);
  mark_call(CallMark::Answered, call.window, c.name, call.origin.call);
  return o;
}

}  // namespace

void Reply::resolve(Json value) {
  if (done_.test_and_set()) return;
  deliver(true, value, {});
}

void Reply::reject(std::string error) {
  if (done_.test_and_set()) return;
  deliver(false, nullptr, error);
}

bool Reply::answered() const { return done_.test(); }

Plugin make_plugin(std::string id, std::vector<Command> commands, std::function<std::string(App&)> setup) {
  auto table = std::make_shared<const std::vector<Command>>(std::move(commands));
  Plugin p;
  p.id = std::move(id);
  p.commands = command_names(*table);
  for (const auto& c : *table) p.signatures.push_back({c.name, c.body.args, c.body.answers});
  p.setup = std::move(setup);
  p.invoke = [table](Invocation& call) -> bool {
    for (const auto& c : *table) {
      if (c.name != call.command) continue;
      if (c.run == RunOn::Inline) {
        auto reply = call.reply;
        Outcome o = run_body(c, call);
        if (reply) reply->answer(o);
        return true;
      }
      auto owned = std::make_shared<Invocation>(std::move(call));
      const Command* cmd = &c;
      owned->app->pool().spawn([table, cmd, owned] {
        Outcome o = run_body(*cmd, *owned);
        if (owned->reply) owned->reply->answer(o);
      });
      return true;
    }
    return false;
  };
  return p;
}

std::vector<std::string> command_names(const std::vector<Command>& commands) {
  std::vector<std::string> names;
  names.reserve(commands.size());
  for (const auto& c : commands) names.push_back(c.name);
  return names;
}

}  // namespace shell
