#pragma once
// "mor-clipboard": format tests, reads and writes of the system clipboard in
// five kinds, saved PNG files for copied images, and the listener that
// announces every clipboard change.
#include <functional>
#include <memory>
#include <string>

#include "plugins/clipboard/clipboard_access.h"
#include "plugins/clipboard/clipboard_state.h"
#include "shell/core/native_events.h"
#include "shell/core/plugin.h"

inline constexpr const char* CLIPBOARD_PLUGIN_ID = "mor-clipboard";
inline const shell::NativeEvent CLIPBOARD_UPDATE_EVENT{"plugin:mor-clipboard://clipboard_update"};

// Makes the clipboard access; on failure returns nullptr and sets `error`.
using ClipboardAccessFactory =
    std::function<std::unique_ptr<clipboard::ClipboardAccess>(std::string& error)>;

// The plugin over the X11 CLIPBOARD selection.
shell::Plugin clipboard_plugin();
// The same plugin over another access layer (tests).
shell::Plugin clipboard_plugin(ClipboardAccessFactory make_access);
