#include "plugins/clipboard/linux/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "plugins/clipboard/formats.h"
#include "plugins/clipboard/linux/x11_access.h"
#include "plugins/clipboard/linux/x11_watcher.h"

namespace clipboard::x11 {

X11Clipboard::~X11Clipboard() {
  stopping_ = true;
  wake_.signal();
  if (service_.joinable()) service_.join();
  reader_.reset();
  close_display(service_dpy_);
  close_display(reader_dpy_);
}

bool X11Clipboard::open(std::string& error) {
  if (wake_.fd() < 0) {
    error = "cannot create the wake channel: " + io_error_text(errno);
    return false;
  }
  reader_dpy_ = open_display(options_.display, &reader_lost_);
  service_dpy_ = open_display(options_.display, &service_lost_);
  if (!reader_dpy_ || !service_dpy_) {
    const char* name = options_.display.empty() ? std::getenv("DISPLAY") : options_.display.c_str();
    error = std::string("cannot open the X display \"") + (name ? name : "") + "\"";
    return false;
  }
  int eb, erb;
  if (!XFixesQueryExtension(reader_dpy_, &eb, &erb)) {
    error = "the X server has no XFixes extension";
    return false;
  }
  if (!atoms_.intern(reader_dpy_)) {
    error = "cannot register the clipboard targets with the X server";
    return false;
  }
  reader_ = std::make_unique<SelectionReader>(reader_dpy_, atoms_, reader_lost_, eb, options_.reply_timeout_ms);
  // Told of every new owner, so the targets of one owner can be reused.
  XFixesSelectSelectionInput(reader_dpy_, reader_->window(), atoms_.clipboard, XFixesSetSelectionOwnerNotifyMask);
  owner_win_ = make_window(service_dpy_);
  own_->window = owner_win_;
  XSync(reader_dpy_, False);
  XSync(service_dpy_, False);
  // Past what one request may carry, answers go out incrementally.
  size_t max_request = static_cast<size_t>(XMaxRequestSize(service_dpy_)) * 4;
  chunk_ = std::min(options_.incr_chunk, max_request > 1024 ? max_request - 1024 : max_request);
  service_ = std::thread([this] { serve(); });
  return true;
}

bool X11Clipboard::has(ClipboardFormat format) {
  std::lock_guard lock(reader_mutex_);
  Window owner = XGetSelectionOwner(reader_dpy_, atoms_.clipboard);
  if (owner == None || reader_lost_) return false;
  if (owner == owner_win_) {
    auto owned = own_->current();
    if (!owned) return false;
    for (const auto& o : owned->offers) {
      if (o.format == format) return true;
    }
    return false;
  }
  auto targets = fetch_targets(owner);
  if (!targets) return false;
  for (Atom t : atoms_.wanted(format)) {
    if (targets->count(t)) return true;
  }
  return false;
}

Fetched X11Clipboard::read(ClipboardFormat format) {
  std::lock_guard lock(reader_mutex_);
  if (reader_lost_) return {{}, ClipboardError{EIO}};
  Window owner = XGetSelectionOwner(reader_dpy_, atoms_.clipboard);
  if (owner == None) return {{}, ClipboardError{ENODATA}};
  if (owner == owner_win_) {
    // Asking the server would have our own service thread answer us.
    auto owned = own_->current();
    if (owned) {
      for (const auto& o : owned->offers) {
        if (o.format == format) return {o.bytes, std::nullopt};
      }
    }
    return {{}, ClipboardError{ENODATA}};
  }
  auto targets = fetch_targets(owner);
  if (targets && reader_->marked_secret(*targets, CurrentTime)) {
    absorb_notices();
    return {{}, ClipboardError{EACCES}};
  }
  Fetched f = reader_->fetch(format, targets ? &*targets : nullptr, last_error_, CurrentTime);
  absorb_notices();
  return f;
}

bool X11Clipboard::marked(Source source) {
  std::lock_guard lock(reader_mutex_);
  if (reader_lost_) return false;
  const Atom selection = source == Source::Primary ? XA_PRIMARY : atoms_.clipboard;
  const Window owner = XGetSelectionOwner(reader_dpy_, selection);
  // Our own writes carry no mark.
  if (owner == None || owner == owner_win_) return false;
  std::optional<std::set<Atom>> targets;
  if (source == Source::Clipboard) {
    targets = fetch_targets(owner);
  } else {
    int error = 0;
    targets = reader_->targets(CurrentTime, error, XA_PRIMARY);
  }
  const bool marked = targets && reader_->marked_secret(*targets, CurrentTime, selection);
  absorb_notices();
  return marked;
}

std::optional<ClipboardError> X11Clipboard::write(const std::vector<Offer>& offers) {
  auto owned = build_owned(atoms_, offers);
  std::promise<int> done;
  auto result = done.get_future();
  {
    std::lock_guard lock(requests_mutex_);
    requests_.push_back({std::move(owned), std::move(done)});
  }
  wake_.signal();
  if (result.wait_for(std::chrono::milliseconds(options_.reply_timeout_ms * 2 + 1000)) !=
      std::future_status::ready) {
    return ClipboardError{ETIMEDOUT};
  }
  int err = result.get();
  if (err) return ClipboardError{err};
  return std::nullopt;
}

WatcherFactory X11Clipboard::watcher_factory() {
  std::string display = options_.display;
  int timeout = options_.reply_timeout_ms;
  auto own = own_;
  return [display, timeout, own] { return make_watcher(display, timeout, own); };
}

Window X11Clipboard::make_window(Display* dpy) {
  XSetWindowAttributes attrs{};
  attrs.event_mask = PropertyChangeMask;
  return XCreateWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                       CopyFromParent, CWEventMask, &attrs);
}

// Owner-change notices end the cached targets.
bool X11Clipboard::absorb_notices() {
  if (reader_->notices().empty()) return false;
  reader_->notices().clear();
  ++owner_generation_;
  cached_targets_.reset();
  return true;
}

// An owner offers the same targets until the selection is set again, so
// the format tests and the read of one change ask the owner only once.
std::optional<std::set<Atom>> X11Clipboard::fetch_targets(Window owner) {
  reader_->drain();
  absorb_notices();
  if (cached_targets_ && cached_owner_ == owner && cached_generation_ == owner_generation_) {
    last_error_ = 0;
    return cached_targets_;
  }
  auto targets = reader_->targets(CurrentTime, last_error_);
  // Kept only when no new owner was announced while the owner was asked.
  if (targets && !absorb_notices()) {
    cached_targets_ = targets;
    cached_owner_ = owner;
    cached_generation_ = owner_generation_;
  }
  return targets;
}

}  // namespace clipboard::x11

namespace clipboard {

std::unique_ptr<ClipboardAccess> make_x11_clipboard(std::string& error, const X11ClipboardOptions& options) {
  auto access = std::make_unique<x11::X11Clipboard>(options);
  if (!access->open(error)) return nullptr;
  return access;
}

}  // namespace clipboard
