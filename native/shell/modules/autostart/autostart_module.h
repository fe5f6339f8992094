#pragma once
// "autostart": start at log-on through the entry
// <autostart folder>/<app id>.desktop, whose command line is the running
// program with `args` (for this program "--auto-launch").
#include <string>
#include <vector>

#include "shell/core/plugin.h"

namespace shell::modules {

// `program` empty: the running executable.
shell::Plugin autostart_module(std::string app_id, std::string app_name, std::vector<std::string> args,
                               std::string program = {});

}  // namespace shell::modules
