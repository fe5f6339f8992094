#pragma once
// Key combinations as pages write them ("Alt+V", "CmdOrCtrl+Shift+Z", "F5"):
// modifiers and one main key joined by "+", in any order, names matched
// without regard to case. "Command" is the Super key here. Menus and global
// shortcuts read them with the one parser below.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace shell::modules {

enum Modifier : unsigned { kShift = 1, kControl = 2, kAlt = 4, kSuper = 8 };

struct Accelerator {
  unsigned modifiers = 0;
  std::string key;  // the main key by its name in `accelerator_keys()`: "V", "3", "F5", "Space", "-"
  // One spelling per combination ("Control+Alt+Shift+Command+" order), for comparing.
  std::string canonical;
  bool operator==(const Accelerator&) const = default;
};

// The combination, or why the text names none ("no main key, only modifiers").
std::variant<Accelerator, std::string> parse_accelerator(std::string_view text);

// Every main key the parser knows, by the name `Accelerator::key` carries.
const std::vector<std::string>& accelerator_keys();

}  // namespace shell::modules
