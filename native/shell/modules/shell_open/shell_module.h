#pragma once
// "shell": runs the programs the call's scope names (a sidecar lies beside
// the executable) and opens links in the system browser or mail program.
#include <filesystem>
#include <memory>
#include <string>

#include "desktop_launcher.h"
#include "shell/core/plugin.h"

namespace shell::modules {

struct ShellOptions {
  std::filesystem::path executable_dir;  // where sidecars are shipped
  std::shared_ptr<DesktopLauncher> launcher = system_launcher();
};

shell::Plugin shell_module(ShellOptions options);

}  // namespace shell::modules
