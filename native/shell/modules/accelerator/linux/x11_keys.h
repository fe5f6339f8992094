#pragma once
// The X keysym of an accelerator's main key (GDK key values are the same numbers).
#include <cstdint>
#include <string>

namespace shell::modules {

// 0 for a name `accelerator_keys()` does not hold.
std::uint32_t x_keysym(const std::string& key);

}  // namespace shell::modules
