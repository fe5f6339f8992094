#pragma once
// The process's one X error handler. Xlib's default handler ends the process
// on any error, and ours meet errors in normal work: a remembered window has
// closed, a requestor vanished mid-transfer, another program holds a key.
// Code that opens its own connection watches it here and reads the errors of
// that connection after an XSync; nobody else calls XSetErrorHandler.
#include <X11/Xlib.h>

#include <vector>

namespace shell::x11 {

// Errors on a watched connection are recorded for it and never end the
// process; errors on any other connection (the toolkit's) go to the handler
// that was installed before ours. The handler is installed on the first
// watch, after the toolkit has opened its display.
void watch(Display* display);
void unwatch(Display* display);

// The error codes recorded on `display` since the last call, oldest first;
// empty for a connection that is not watched.
std::vector<unsigned char> take_errors(Display* display);

// A lost server connection (the session ended, the server was killed) ends
// the process: Xlib allows no way back. `last_words` runs first, on the
// thread that met the loss, then the handler installed before ours (the
// toolkit's, which ends the process). Installed once, after the toolkit
// has opened its display.
void before_connection_loss_ends(void (*last_words)());

// Watches a connection for the lifetime of the object.
class WatchedDisplay {
 public:
  explicit WatchedDisplay(Display* display) : display_(display) {
    if (display_) watch(display_);
  }
  ~WatchedDisplay() {
    if (display_) unwatch(display_);
  }
  WatchedDisplay(const WatchedDisplay&) = delete;
  WatchedDisplay& operator=(const WatchedDisplay&) = delete;

 private:
  Display* display_;
};

}  // namespace shell::x11
