#pragma once
// "app": the application's name and version and the shell's version.
#include <string>

#include "shell/core/plugin.h"

namespace shell::modules {

struct AppFacts {
  std::string name;           // "Tervox AI Studio"
  std::string version;        // "0.1.0"
  std::string shell_version;  // the shell's own version
};

shell::Plugin app_info_module(AppFacts facts);

}  // namespace shell::modules
