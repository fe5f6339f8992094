#pragma once
// "mor-paste": pastes into the window the user came from, and copies the
// selection of the window in front, by synthesised keys.
#include "shell/core/plugin.h"

// The set-up step `paste_setup` installs the foreground-window hook.
shell::Plugin paste_plugin();
