// Kept apart from the tests: Xlib's macros (None, Status…) clash with gtest.
#include <X11/Xlib.h>

namespace clipboard_test {

unsigned long clipboard_owner() {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return 0;
  Window w = XGetSelectionOwner(dpy, XInternAtom(dpy, "CLIPBOARD", False));
  XCloseDisplay(dpy);
  return w;
}

}  // namespace clipboard_test
