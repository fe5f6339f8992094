#include "accelerator.h"

#include <cctype>
#include <map>

namespace shell::modules {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

const std::map<std::string, unsigned>& modifier_names() {
  static const std::map<std::string, unsigned> m = {
      {"shift", kShift},   {"control", kControl}, {"ctrl", kControl}, {"cmdorctrl", kControl},
      {"commandorcontrol", kControl}, {"alt", kAlt}, {"option", kAlt}, {"command", kSuper},
      {"cmd", kSuper},     {"super", kSuper},     {"meta", kSuper},
  };
  return m;
}

const std::vector<std::string>& names() {
  static const std::vector<std::string> n = [] {
    std::vector<std::string> v;
    for (char c = 'A'; c <= 'Z'; ++c) v.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) v.emplace_back(1, c);
    for (int i = 1; i <= 12; ++i) v.push_back("F" + std::to_string(i));
    for (const char* k : {"Escape", "Backquote", "-", "=", "Backspace", "Tab", "BracketLeft", "BracketRight",
                          "Backslash", "Semicolon", "Quote", "Enter", "Comma", "Period", "Slash", "Space",
                          "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Delete", "Insert", "Home", "End",
                          "PageUp", "PageDown"})
      v.emplace_back(k);
    return v;
  }();
  return n;
}

// Lower-case spellings to key names: the names themselves, and the key-code
// names a keyboard event reports for the same keys ("KeyQ", "Digit3", "Minus").
const std::map<std::string, std::string>& key_names() {
  static const std::map<std::string, std::string> m = [] {
    std::map<std::string, std::string> k;
    for (const auto& n : names()) k[lower(n)] = n;
    for (char c = 'A'; c <= 'Z'; ++c) k["key" + lower(std::string(1, c))] = std::string(1, c);
    for (char c = '0'; c <= '9'; ++c) k["digit" + std::string(1, c)] = std::string(1, c);
    k["minus"] = "-";
    k["equal"] = "=";
    return k;
  }();
  return m;
}

}  // namespace

std::variant<Accelerator, std::string> parse_accelerator(std::string_view text) {
  if (text.empty()) return std::string("empty");
  Accelerator a;
  const std::string* main = nullptr;
  std::size_t start = 0;
  while (true) {
    std::size_t plus = text.find('+', start);
    std::string_view raw = text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
    std::string part = lower(raw);
    if (part.empty()) return std::string("empty key name");
    if (auto m = modifier_names().find(part); m != modifier_names().end()) {
      a.modifiers |= m->second;
    } else {
      auto k = key_names().find(part);
      if (k == key_names().end()) return "unknown key \"" + std::string(raw) + "\"";
      if (main) return std::string("more than one main key");
      main = &k->second;
    }
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  if (!main) return std::string("no main key, only modifiers");
  a.key = *main;
  static const std::pair<unsigned, const char*> order[] = {
      {kControl, "Control"}, {kAlt, "Alt"}, {kShift, "Shift"}, {kSuper, "Command"}};
  for (auto [bit, name] : order)
    if (a.modifiers & bit) a.canonical += std::string(name) + "+";
  a.canonical += a.key;
  return a;
}

const std::vector<std::string>& accelerator_keys() { return names(); }

}  // namespace shell::modules
