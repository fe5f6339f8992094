#pragma once
// The page→native command channel: the bridge script every page starts with,
// and the protocol of its calls' answers (GtkShellWindow::on_message).
#include <string>

#include "shell/core/json.h"

namespace shell::gtk {

// The bridge's source text, made at build time from the front end's file.
const char* bridge_source();

// The script that gives the page `window.__TERVOX_IPC__`, with the key its
// calls must carry and the values it reads at load.
std::string bridge_script(const std::string& key, const std::string& label, bool transparent,
                          const Json& page_values);

}  // namespace shell::gtk
