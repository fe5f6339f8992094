#pragma once
#include "shell/core/context.h"

namespace tervox {

// The compiled-in application context: identity, package information, the
// window table, the embedded front end, the default icon and the access table.
shell::ShellContext build_context();

}  // namespace tervox
