#pragma once
// "drag": drags files out of the calling window as a file drop
// (text/uri-list), so the receiving program gets real files.
#include <memory>

#include "native_drag.h"
#include "shell/core/plugin.h"

namespace shell::modules {

shell::Plugin drag_module(std::shared_ptr<NativeDrag> native = platform_drag());

}  // namespace shell::modules
