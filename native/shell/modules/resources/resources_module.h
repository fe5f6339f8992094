#pragma once
// "resources": releases handles that other modules handed to a page.
#include <memory>

#include "resource_table.h"
#include "shell/core/plugin.h"

namespace shell::modules {

shell::Plugin resources_module(std::shared_ptr<ResourceTable> table);

}  // namespace shell::modules
