#pragma once
// The text form of a global shortcut ("Alt+V", "Command+Shift+1", "F5"), read
// by the accelerator parser that menus use too.
#include <string>
#include <variant>

#include "accelerator.h"

namespace shell::modules {

using Shortcut = Accelerator;

// The shortcut, or the error text the page sees.
std::variant<Shortcut, std::string> parse_shortcut(const std::string& text);

}  // namespace shell::modules
