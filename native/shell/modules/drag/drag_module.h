#pragma once
// "drag": drags files out of the calling window as a file drop
// (text/uri-list), so the receiving program gets real files.
#include "shell/core/plugin.h"

namespace shell::modules {

shell::Plugin drag_module();

}  // namespace shell::modules
