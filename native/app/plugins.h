#pragma once
#include <vector>

#include "shell/core/builder.h"
#include "shell/core/plugin.h"

namespace tervox {

// The twenty plugins, in the order the shell initialises them.
std::vector<shell::Plugin> own_and_shell_plugins();
// The shell's built-in modules (windows, paths, events…), outside the plugin order.
std::vector<shell::Plugin> builtin_modules();
// Handlers that carry window events to the pages.
std::vector<shell::WindowEventHandler> window_event_handlers();

}  // namespace tervox
