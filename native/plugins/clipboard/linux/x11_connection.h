#pragma once
// What every X11 connection of the clipboard needs: opening one, the atoms
// it speaks in, reading a property whole and waiting for one event.
#include <X11/Xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/clipboard/clipboard_access.h"

namespace clipboard::x11 {

using Clock = std::chrono::steady_clock;

// A requestor that vanishes mid-transfer gives BadWindow; errors on our own
// connections are recorded by the process's one X error handler, never fatal.
// A lost connection sets `lost` instead of ending the process.
Display* open_display(const std::string& name, std::atomic<bool>* lost);
void close_display(Display* dpy);

struct Atoms {
  Atom clipboard, targets, timestamp, incr, atom_pair, multiple;
  Atom utf8, string, text, text_plain_utf8, text_plain, compound_text;
  Atom rtf, application_rtf, richtext;
  Atom html;
  Atom png;
  Atom bmp, x_bmp, x_ms_bmp;
  Atom uri_list, gnome_files;
  Atom password_hint;  // how a password manager marks a copy
  Atom time_probe;
  Atom reply[8];  // rotating properties for our own conversions

  bool intern(Display* dpy);

  // Targets a reader may ask for, best first.
  std::vector<Atom> wanted(ClipboardFormat f) const;
};

struct Property {
  Atom type = None;
  int format = 0;
  std::string bytes;          // format 32 items packed as 32-bit little-endian
  std::vector<Atom> atoms;    // format 32 items as they came
};

// Reads and deletes a whole property (reads it alone with `remove` false);
// false when it is missing.
bool take_property(Display* dpy, Window w, Atom prop, Property& out, bool remove = true);

// Waits for an event that `match` accepts, up to `deadline`; others are dropped.
template <class Match>
bool wait_for(Display* dpy, Clock::time_point deadline, const std::atomic<bool>& lost, Match match, XEvent& ev) {
  for (;;) {
    if (lost) return false;
    while (XPending(dpy) > 0) {
      XNextEvent(dpy, &ev);
      if (match(ev)) return true;
    }
    if (lost) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
    int rc = ::poll(&pfd, 1, static_cast<int>(left));
    if (rc < 0 && errno != EINTR) return false;
    if (rc > 0 && (pfd.revents & (POLLERR | POLLHUP))) return false;
  }
}

class EventFd {
 public:
  EventFd() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~EventFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  EventFd(const EventFd&) = delete;
  EventFd& operator=(const EventFd&) = delete;
  int fd() const { return fd_; }
  void signal() {
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(fd_, &one, sizeof one);
  }
  void drain() {
    std::uint64_t v;
    [[maybe_unused]] auto n = ::read(fd_, &v, sizeof v);
  }

 private:
  int fd_;
};

}  // namespace clipboard::x11
