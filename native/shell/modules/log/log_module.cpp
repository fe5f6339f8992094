#include "log_module.h"

#include <map>

#include "shell/core/args.h"
#include "shell/core/log.h"

namespace shell::modules {

shell::Plugin log_module() {
  std::vector<shell::Command> commands = {
      {"log", shell::RunOn::Task,
       [](shell::Invocation& call) {
         static const std::map<std::string, shell::LogLevel> levels = {
             {"trace", shell::LogLevel::Trace}, {"debug", shell::LogLevel::Debug},
             {"info", shell::LogLevel::Info},   {"warn", shell::LogLevel::Warn},
             {"error", shell::LogLevel::Error},
         };
         std::string level, message;
         std::optional<std::string> location;
         if (auto e = shell::read_arg(call, "level", level)) return shell::Outcome::failure(*e);
         if (auto e = shell::read_arg(call, "message", message)) return shell::Outcome::failure(*e);
         if (auto e = shell::read_optional_arg(call, "location", location)) return shell::Outcome::failure(*e);
         auto it = levels.find(level);
         if (it == levels.end())
           return shell::Outcome::failure(shell::args_error(
               call.command, "level", "unknown level \"" + level + "\", expected trace, debug, info, warn or error"));
         std::string target = "webview";
         if (location && !location->empty()) target += ":" + *location;
         shell::log(it->second, target, message);
         return shell::Outcome::success();
       }},
  };
  return shell::make_plugin("log", std::move(commands));
}

}  // namespace shell::modules
