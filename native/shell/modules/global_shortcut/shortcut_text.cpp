#include "shortcut_text.h"

#include <X11/keysym.h>

#include <cctype>
#include <map>
#include <vector>

namespace shell::modules {

namespace {

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const std::map<std::string, unsigned>& modifier_names() {
  static const std::map<std::string, unsigned> m = {
      {"shift", kShift}, {"control", kControl}, {"ctrl", kControl}, {"alt", kAlt},
      {"option", kAlt},  {"command", kSuper},   {"cmd", kSuper},    {"super", kSuper},
      {"meta", kSuper},
  };
  return m;
}

struct Key {
  std::string name;  // as printed in the canonical form
  std::uint32_t keysym;
};

const std::map<std::string, Key>& key_names() {
  static const std::map<std::string, Key> m = [] {
    std::map<std::string, Key> k;
    for (char c = 'A'; c <= 'Z'; ++c) k[lower(std::string(1, c))] = {std::string(1, c), std::uint32_t(XK_a + (c - 'A'))};
    for (char c = '0'; c <= '9'; ++c) k[std::string(1, c)] = {std::string(1, c), std::uint32_t(XK_0 + (c - '0'))};
    for (int i = 1; i <= 12; ++i) k["f" + std::to_string(i)] = {"F" + std::to_string(i), std::uint32_t(XK_F1 + i - 1)};
    const std::vector<Key> named = {
        {"Escape", XK_Escape},     {"Backquote", XK_grave},        {"-", XK_minus},
        {"=", XK_equal},           {"Backspace", XK_BackSpace},    {"Tab", XK_Tab},
        {"BracketLeft", XK_bracketleft}, {"BracketRight", XK_bracketright}, {"Backslash", XK_backslash},
        {"Semicolon", XK_semicolon}, {"Quote", XK_apostrophe},     {"Enter", XK_Return},
        {"Comma", XK_comma},       {"Period", XK_period},          {"Slash", XK_slash},
        {"Space", XK_space},       {"ArrowUp", XK_Up},             {"ArrowDown", XK_Down},
        {"ArrowLeft", XK_Left},    {"ArrowRight", XK_Right},
    };
    for (const auto& n : named) k[lower(n.name)] = n;
    // The key-code names a keyboard event reports, for the same keys.
    for (char c = 'A'; c <= 'Z'; ++c) k["key" + lower(std::string(1, c))] = k[lower(std::string(1, c))];
    for (char c = '0'; c <= '9'; ++c) k["digit" + std::string(1, c)] = k[std::string(1, c)];
    k["minus"] = k["-"];
    k["equal"] = k["="];
    return k;
  }();
  return m;
}

}  // namespace

std::variant<Shortcut, std::string> parse_shortcut(const std::string& text) {
  auto fail = [&](const std::string& why) { return "invalid shortcut \"" + text + "\": " + why; };
  if (text.empty()) return fail("empty");
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t plus = text.find('+', start);
    parts.push_back(text.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  Shortcut s;
  const Key* main = nullptr;
  for (const auto& raw : parts) {
    std::string part = lower(raw);
    if (part.empty()) return fail("empty key name");
    if (auto m = modifier_names().find(part); m != modifier_names().end()) {
      s.modifiers |= m->second;
      continue;
    }
    auto k = key_names().find(part);
    if (k == key_names().end()) return fail("unknown key \"" + raw + "\"");
    if (main) return fail("more than one main key");
    main = &k->second;
  }
  if (!main) return fail("no main key, only modifiers");
  s.keysym = main->keysym;
  static const std::pair<unsigned, const char*> order[] = {
      {kControl, "Control"}, {kAlt, "Alt"}, {kShift, "Shift"}, {kSuper, "Command"}};
  for (auto [bit, name] : order)
    if (s.modifiers & bit) s.canonical += std::string(name) + "+";
  s.canonical += main->name;
  return s;
}

}  // namespace shell::modules
