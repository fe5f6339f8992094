#pragma once
// "log": a page's record into the native log.
#include "shell/core/plugin.h"

namespace shell::modules {

shell::Plugin log_module();

}  // namespace shell::modules
