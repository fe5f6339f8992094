#pragma once
// "mor-clipboard": format tests, reads and writes of the system clipboard in
// five kinds, saved PNG files for copied images, and the listener that
// announces every clipboard change.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugins/clipboard/clipboard_access.h"
#include "plugins/clipboard/clipboard_state.h"
#include "shell/core/native_events.h"
#include "shell/core/plugin.h"

inline constexpr const char* CLIPBOARD_PLUGIN_ID = "mor-clipboard";
inline const shell::NativeEvent CLIPBOARD_UPDATE_EVENT{"plugin:mor-clipboard://clipboard_update"};

// Makes the clipboard access; on failure returns nullptr and sets `error`.
using ClipboardAccessFactory =
    std::function<std::unique_ptr<clipboard::ClipboardAccess>(std::string& error)>;

// The plugin over the X11 CLIPBOARD selection. `journal_folders`: where the
// held changes are kept on disk, the first folder that takes the file, the
// next ones its fall-backs; none keeps them in memory only.
shell::Plugin clipboard_plugin(std::vector<std::filesystem::path> journal_folders = {});
// The same plugin over another access layer (tests).
shell::Plugin clipboard_plugin(ClipboardAccessFactory make_access,
                               std::vector<std::filesystem::path> journal_folders = {});
