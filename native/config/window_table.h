#pragma once
#include <vector>

#include "shell/core/context.h"

namespace tervox {

shell::Identity identity();
shell::PackageInformation package_information();
// "main", "preference", "agent", in this order.
std::vector<shell::WindowDefinition> window_table();

}  // namespace tervox
