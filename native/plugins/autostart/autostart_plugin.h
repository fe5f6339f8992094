#pragma once
// "mor-autostart": whether this process was started by the log-on entry.
#include <string>
#include <vector>

#include "shell/core/plugin.h"

shell::Plugin autostart_plugin();

// The argument that the start-at-log-on entry passes.
inline constexpr const char* AUTO_LAUNCH_ARG = "--auto-launch";

// True when one argument, the program path included, is exactly AUTO_LAUNCH_ARG.
bool started_at_log_on(const std::vector<std::string>& args);
