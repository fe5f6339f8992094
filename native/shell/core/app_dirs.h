#pragma once
// Per-user folders of the application, named after its identifier.
#include <filesystem>
#include <string>

namespace shell {

struct AppDirs {
  std::filesystem::path data;     // $XDG_DATA_HOME/<id>
  std::filesystem::path cache;    // $XDG_CACHE_HOME/<id>
  std::filesystem::path config;   // $XDG_CONFIG_HOME/<id>
  std::filesystem::path logs;     // <data>/logs
  std::filesystem::path runtime;  // $XDG_RUNTIME_DIR/<id>, or a private folder under /tmp
};

AppDirs app_dirs(const std::string& identifier);
// The folder holding the running executable.
std::filesystem::path executable_dir();

}  // namespace shell
