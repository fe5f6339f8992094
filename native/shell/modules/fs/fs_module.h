#pragma once
// "fs": files for the pages — existence, text and byte writes (atomic when
// they replace a file), folders, copies, removal and open file handles.
// Every path is checked against the call's scope.
#include <memory>

#include "resource_table.h"
#include "shell/core/plugin.h"

namespace shell::modules {

shell::Plugin fs_module(std::shared_ptr<ResourceTable> resources);

}  // namespace shell::modules
