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

// Empty when `link` may be opened: an http or https URL with a host, or a
// mailto address. Otherwise the refusal text.
std::string check_link(const std::string& link);

// Empty when the call's scope lets `program` (as a sidecar or not) run with `args`.
std::string check_program(const shell::CallScopes& scopes, const std::string& program, bool sidecar,
                          const std::vector<std::string>& args);

}  // namespace shell::modules
