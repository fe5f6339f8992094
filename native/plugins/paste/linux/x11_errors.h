#pragma once
// X errors on our own connections are counted, never fatal: a remembered
// window may have closed by the time we ask about it. Errors on other
// connections (GDK's) go to the handler that was there before.
#include <X11/Xlib.h>

namespace paste::x11 {

// Installs the handler once, chaining the one before it.
void install_error_handler();
void watch_errors(Display* display);
void unwatch_errors(Display* display);
// Errors seen on `display` since the last call. Call after XSync.
int take_errors(Display* display);

}  // namespace paste::x11
