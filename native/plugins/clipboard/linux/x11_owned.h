#pragma once
// What we own on the clipboard, shared by the access that serves it and the
// watchers that capture our own writes from memory.
#include <X11/Xlib.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "plugins/clipboard/clipboard_access.h"
#include "plugins/clipboard/linux/x11_connection.h"

namespace clipboard::x11 {

// One answer we serve: the target, the type we label it with, and its bytes.
struct Served {
  Atom type = None;
  std::shared_ptr<const std::string> bytes;
};

// What we own: the offers and the targets derived from them.
struct Owned {
  std::vector<Offer> offers;
  std::vector<std::pair<Atom, Served>> targets;  // in announcement order
  Time since = CurrentTime;
};

std::shared_ptr<Owned> build_owned(const Atoms& a, const std::vector<Offer>& offers);

// What we own now, shared by the access (which serves it) and its watchers
// (which capture our own writes from memory instead of asking ourselves).
struct OwnedSlot {
  std::mutex mutex;
  std::shared_ptr<const Owned> owned;
  Window window = None;  // our owner window, on the service connection

  std::shared_ptr<const Owned> current() {
    std::lock_guard lock(mutex);
    return owned;
  }
  void set(std::shared_ptr<const Owned> o) {
    std::lock_guard lock(mutex);
    owned = std::move(o);
  }
};

}  // namespace clipboard::x11
