#pragma once
// "mor-paste": pastes into the window the user came from, and takes the
// selection of the window in front, by that program's own keys (or, where
// it holds its selection itself, by reading it).
#include "shell/core/plugin.h"

// The set-up step `paste_setup` installs the foreground-window hook.
shell::Plugin paste_plugin();
