#pragma once
// "macos-permissions": the macOS privacy checks. Nothing to ask for here:
// every check reports granted and every request does nothing.
#include "shell/core/plugin.h"

namespace shell::modules {

shell::Plugin macos_permissions_module();

}  // namespace shell::modules
