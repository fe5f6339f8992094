#include "x11_keys.h"

#include <X11/keysym.h>

#include <map>

namespace shell::modules {

std::uint32_t x_keysym(const std::string& key) {
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return XK_a + (key[0] - 'A');
  if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') return XK_0 + (key[0] - '0');
  if (key.size() >= 2 && key[0] == 'F' && key.find_first_not_of("0123456789", 1) == std::string::npos) {
    int n = std::stoi(key.substr(1));
    return n >= 1 && n <= 12 ? XK_F1 + n - 1 : 0;
  }
  static const std::map<std::string, std::uint32_t> named = {
      {"Escape", XK_Escape},       {"Backquote", XK_grave},          {"-", XK_minus},
      {"=", XK_equal},             {"Backspace", XK_BackSpace},      {"Tab", XK_Tab},
      {"BracketLeft", XK_bracketleft}, {"BracketRight", XK_bracketright}, {"Backslash", XK_backslash},
      {"Semicolon", XK_semicolon}, {"Quote", XK_apostrophe},         {"Enter", XK_Return},
      {"Comma", XK_comma},         {"Period", XK_period},            {"Slash", XK_slash},
      {"Space", XK_space},         {"ArrowUp", XK_Up},               {"ArrowDown", XK_Down},
      {"ArrowLeft", XK_Left},      {"ArrowRight", XK_Right},         {"Delete", XK_Delete},
      {"Insert", XK_Insert},       {"Home", XK_Home},                {"End", XK_End},
      {"PageUp", XK_Page_Up},      {"PageDown", XK_Page_Down},
  };
  auto it = named.find(key);
  return it == named.end() ? 0 : it->second;
}

}  // namespace shell::modules
