#pragma once
// The text form of a global shortcut ("Alt+V", "Command+Shift+1", "F5"):
// modifiers and one main key joined by "+", in any order. "Command" is the
// Super key here. Names are matched without regard to case.
#include <cstdint>
#include <string>
#include <variant>

namespace shell::modules {

enum Modifier : unsigned { kShift = 1, kControl = 2, kAlt = 4, kSuper = 8 };

struct Shortcut {
  unsigned modifiers = 0;
  std::uint32_t keysym = 0;  // X keysym of the main key
  // One spelling per combination, for comparing registrations.
  std::string canonical;
  bool operator==(const Shortcut&) const = default;
};

// The shortcut, or the error text the page sees.
std::variant<Shortcut, std::string> parse_shortcut(const std::string& text);

}  // namespace shell::modules
