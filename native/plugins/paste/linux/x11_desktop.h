#pragma once
// The X11 side of the paste plugin: XTest keys, EWMH activation, the
// program in front by its WM_CLASS and its PRIMARY selection, and the
// foreground hook on _NET_ACTIVE_WINDOW changes of the root window.
#include <functional>
#include <memory>
#include <string>

#include "plugins/paste/paste_core.h"

namespace paste::x11 {

// A connection of its own for one command call (one Display per thread).
std::unique_ptr<InputSession> open_session(std::string& error);

// Watches the active window on a dedicated connection whose events are read
// from the default GLib main context, so `changed` runs on the main thread.
class ForegroundHook {
 public:
  virtual ~ForegroundHook() = default;
};
std::unique_ptr<ForegroundHook> install_foreground_hook(std::function<void(const ForegroundWindow&)> changed,
                                                        std::string& error);

}  // namespace paste::x11
