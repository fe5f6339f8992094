#pragma once
// Windows that take file drops themselves: a drag of files over the web view
// becomes "drag://enter", "drag://over", "drag://drop" and "drag://leave"
// events for that window's page instead of the page's own drag and drop.
#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "shell/core/json.h"
#include "shell/core/native_events.h"

namespace shell::gtk {

using DropEmitter = std::function<void(const NativeEvent& event, const Json& payload)>;

void install_file_drop(GtkWidget* webview, DropEmitter emit);

// "file:///a%20b\r\n# comment\r\nfile:///c" → {"/a b", "/c"}
std::vector<std::string> paths_from_uri_list(const std::string& text);

}  // namespace shell::gtk
