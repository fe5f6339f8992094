#include "log_module.h"

#include <map>

#include "shell/core/args.h"
#include "shell/core/log.h"

namespace shell::modules {

shell::Plugin log_module() {
  std::vector<shell::Command> commands = {
      {"log", shell::RunOn::Task,
       shell::takes([](shell::Invocation& call, const std::string& level, const std::string& message,
                       const std::optional<std::string>& location) {
         static const std::map<std::string, shell::LogLevel> levels = {
             {"trace", shell::LogLevel::Trace}, {"debug", shell::LogLevel::Debug},
             {"info", shell::LogLevel::Info},   {"warn", shell::LogLevel::Warn},
             {"error", shell::LogLevel::Error},
         };
         auto it = levels.find(level);
         if (it == levels.end())
           return shell::Outcome::failure(shell::args_error(
               call.command, "level", "unknown level \"" + level + "\", expected trace, debug, info, warn or error"));
         std::string target = "webview";
         if (location && !location->empty()) target += ":" + *location;
         shell::log(it->second, target, message);
         return shell::Outcome::success();
       }, shell::arg<std::string>("level"), shell::arg<std::string>("message"),
       shell::optional_arg<std::string>("location"))},
  };
  return shell::make_plugin("log", std::move(commands));
}

}  // namespace shell::modules
