#pragma once
// The program's own plugins and the commands each one answers, in the
// plugin's own order (the order of its default permission group).
#include <string_view>
#include <vector>

namespace config {

struct OwnPlugin {
  std::string_view id;
  std::vector<std::string_view> commands;
};

inline const std::vector<OwnPlugin>& own_plugins() {
  static const std::vector<OwnPlugin> plugins = {
      {"mor-autostart", {"is_autostart"}},
      {"mor-clipboard",
       {"start_listen", "stop_listen", "has_files", "has_image", "has_html", "has_rtf",
        "has_text", "read_files", "read_image", "read_html", "read_rtf", "read_text",
        "write_files", "write_image", "write_html", "write_rtf", "write_text"}},
      {"mor-locale", {"get_locale"}},
      {"mor-ocr", {"system_ocr"}},
      {"mor-paste", {"paste", "copy"}},
      {"mor-window", {"show_window", "hide_window", "show_taskbar_icon"}},
  };
  return plugins;
}

}  // namespace config
