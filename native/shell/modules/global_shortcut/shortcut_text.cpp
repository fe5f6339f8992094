#include "shortcut_text.h"

namespace shell::modules {

std::variant<Shortcut, std::string> parse_shortcut(const std::string& text) {
  auto r = parse_accelerator(text);
  if (auto* why = std::get_if<std::string>(&r)) return "invalid shortcut \"" + text + "\": " + *why;
  return std::get<Accelerator>(r);
}

}  // namespace shell::modules
