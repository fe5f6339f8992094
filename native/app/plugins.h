#pragma once
#include <vector>

#include "shell/core/builder.h"
#include "shell/core/plugin.h"
#include "shell/modules/shell_open/desktop_launcher.h"

namespace tervox {

// The twenty plugins, in the order the shell initialises them; `launcher`
// hands links, files and folders to the desktop.
std::vector<shell::Plugin> own_and_shell_plugins(
    std::shared_ptr<shell::modules::DesktopLauncher> launcher = shell::modules::system_launcher());
// The shell's built-in modules (windows, paths, events…), outside the plugin order.
std::vector<shell::Plugin> builtin_modules();
// Handlers that carry window events to the pages.
std::vector<shell::WindowEventHandler> window_event_handlers();

}  // namespace tervox
