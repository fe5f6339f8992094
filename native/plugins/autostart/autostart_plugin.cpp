#include "plugins/autostart/autostart_plugin.h"

#include <algorithm>

#include "shell/core/app.h"
#include "shell/core/args.h"

bool started_at_log_on(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), AUTO_LAUNCH_ARG) != args.end();
}

shell::Plugin autostart_plugin() {
  return shell::make_plugin("mor-autostart", {
      {"is_autostart", shell::RunOn::Task,
       shell::answering("boolean", shell::takes([](shell::Invocation& call) { return shell::Outcome::success(started_at_log_on(call.app->args())); }))},
  });
}
