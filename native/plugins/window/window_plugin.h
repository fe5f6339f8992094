#pragma once
// "mor-window": show, hide and task-bar presence of the calling window, and
// the labels and title of the program's windows.
#include <string>

#include "shell/core/app.h"
#include "shell/core/plugin.h"
#include "shell/core/window.h"

// Kept as the product defines them: the clipboard panel's window is "main"
// and the studio's "preference".
inline constexpr const char* MAIN_WINDOW_LABEL = "main";
inline constexpr const char* PREFERENCE_WINDOW_LABEL = "preference";
inline constexpr const char* AGENT_WINDOW_LABEL = "agent";
// The studio window's title; the paste plugin never remembers a window with it.
inline constexpr const char* PRODUCT_TITLE = "Tervox AI Studio";

shell::Plugin window_plugin();

// Show, restore, focus: each step is asked for whatever became of the one
// before. Main thread only.
void show_and_focus(shell::Window& window);

// Brings the window with `label` forward later, on the main thread; a missing
// window is ignored. Any thread; returns at once.
void show_window_by_label(shell::App& app, const std::string& label);

// The second start of the program brings the clipboard panel forward.
void show_main_window(shell::App& app);
