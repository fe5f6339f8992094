#include "plugins/clipboard/linux/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <list>
#include <mutex>
#include <set>
#include <thread>

#include "plugins/clipboard/formats.h"
#include "plugins/clipboard/snapshots.h"
#include "shell/core/log.h"
#include "shell/core/stage_stamps.h"
#include "shell/linux/x11_errors.h"

namespace clipboard {

namespace {

using Clock = std::chrono::steady_clock;

// ---- connections ------------------------------------------------------------
//
// A requestor that vanishes mid-transfer gives BadWindow; errors on our own
// connections are recorded by the process's one X error handler, never fatal.

// A lost server connection must not end the process from a helper thread.
void on_io_exit(Display*, void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); }

Display* open_display(const std::string& name, std::atomic<bool>* lost) {
  static std::once_flag once;
  std::call_once(once, [] { XInitThreads(); });
  Display* dpy = XOpenDisplay(name.empty() ? nullptr : name.c_str());
  if (!dpy) return nullptr;
  XSetIOErrorExitHandler(dpy, on_io_exit, lost);
  shell::x11::watch(dpy);
  return dpy;
}

void close_display(Display* dpy) {
  if (!dpy) return;
  XCloseDisplay(dpy);
  shell::x11::unwatch(dpy);
}

// ---- atoms ----------------------------------------------------------------

struct Atoms {
  Atom clipboard, targets, timestamp, incr, atom_pair, multiple;
  Atom utf8, string, text, text_plain_utf8, text_plain, compound_text;
  Atom rtf, application_rtf, richtext;
  Atom html;
  Atom png;
  Atom bmp, x_bmp, x_ms_bmp;
  Atom uri_list, gnome_files;
  Atom time_probe;
  Atom reply[8];  // rotating properties for our own conversions

  bool intern(Display* dpy) {
    std::vector<std::string> names = {"CLIPBOARD",    "TARGETS",          "TIMESTAMP",
                                      "INCR",         "ATOM_PAIR",        "MULTIPLE",
                                      "UTF8_STRING",  "STRING",           "TEXT",
                                      "text/plain;charset=utf-8",         "text/plain",
                                      "COMPOUND_TEXT", "text/rtf",        "application/rtf",
                                      "text/richtext", "text/html",       "image/png",
                                      "image/bmp",    "image/x-bmp",      "image/x-MS-bmp",
                                      "text/uri-list", "x-special/gnome-copied-files",
                                      "TERVOX_CLIPBOARD_TIME"};
    for (int k = 0; k < 8; ++k) names.push_back("TERVOX_CLIPBOARD_REPLY_" + std::to_string(k));
    std::vector<char*> raw;
    for (auto& n : names) raw.push_back(n.data());
    std::vector<Atom> out(names.size());
    if (!XInternAtoms(dpy, raw.data(), static_cast<int>(raw.size()), False, out.data())) return false;
    Atom* fields[] = {&clipboard, &targets, &timestamp, &incr, &atom_pair, &multiple, &utf8, &string,
                      &text, &text_plain_utf8, &text_plain, &compound_text, &rtf, &application_rtf,
                      &richtext, &html, &png, &bmp, &x_bmp, &x_ms_bmp, &uri_list, &gnome_files,
                      &time_probe};
    size_t i = 0;
    for (Atom* f : fields) *f = out[i++];
    for (int k = 0; k < 8; ++k) reply[k] = out[i++];
    return true;
  }

  // Targets a reader may ask for, best first.
  std::vector<Atom> wanted(ClipboardFormat f) const {
    switch (f) {
      case ClipboardFormat::Text: return {utf8, text_plain_utf8, string, text, text_plain};
      case ClipboardFormat::Rtf: return {rtf, application_rtf, richtext};
      case ClipboardFormat::Html: return {html};
      case ClipboardFormat::Png: return {png};
      case ClipboardFormat::Bitmap: return {bmp, x_bmp, x_ms_bmp};
      case ClipboardFormat::Files: return {uri_list, gnome_files};
    }
    return {};
  }
};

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

std::shared_ptr<Owned> build_owned(const Atoms& a, const std::vector<Offer>& offers) {
  auto owned = std::make_shared<Owned>();
  owned->offers = offers;
  auto add = [&](Atom target, Atom type, std::shared_ptr<const std::string> bytes) {
    owned->targets.push_back({target, Served{type, std::move(bytes)}});
  };
  for (const auto& o : offers) {
    auto bytes = std::make_shared<const std::string>(o.bytes);
    switch (o.format) {
      case ClipboardFormat::Text: {
        add(a.utf8, a.utf8, bytes);
        add(a.text_plain_utf8, a.text_plain_utf8, bytes);
        add(a.string, a.string, std::make_shared<const std::string>(utf8_to_latin1(o.bytes)));
        add(a.text, a.utf8, bytes);
        add(a.text_plain, a.text_plain, bytes);
        break;
      }
      case ClipboardFormat::Rtf:
        add(a.rtf, a.rtf, bytes);
        add(a.application_rtf, a.application_rtf, bytes);
        add(a.richtext, a.richtext, bytes);
        break;
      case ClipboardFormat::Html: add(a.html, a.html, bytes); break;
      case ClipboardFormat::Png: add(a.png, a.png, bytes); break;
      case ClipboardFormat::Bitmap: add(a.bmp, a.bmp, bytes); break;
      case ClipboardFormat::Files:
        add(a.uri_list, a.uri_list, bytes);
        add(a.gnome_files, a.gnome_files,
            std::make_shared<const std::string>(gnome_copied_files_from_uri_list(o.bytes)));
        break;
    }
  }
  return owned;
}

struct Property {
  Atom type = None;
  int format = 0;
  std::string bytes;          // format 32 items packed as 32-bit little-endian
  std::vector<Atom> atoms;    // format 32 items as they came
};

// Reads and deletes a whole property; false when it is missing.
bool take_property(Display* dpy, Window w, Atom prop, Property& out) {
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, w, prop, 0, 0x1FFFFFFF, True, AnyPropertyType, &type, &format, &items, &after,
                         &data) != Success) {
    return false;
  }
  out.type = type;
  out.format = format;
  out.bytes.clear();
  out.atoms.clear();
  if (data) {
    if (format == 8) {
      out.bytes.assign(reinterpret_cast<const char*>(data), items);
    } else if (format == 16) {
      const auto* s = reinterpret_cast<const short*>(data);
      for (unsigned long i = 0; i < items; ++i) {
        out.bytes.push_back(static_cast<char>(s[i] & 0xFF));
        out.bytes.push_back(static_cast<char>((s[i] >> 8) & 0xFF));
      }
    } else if (format == 32) {
      const auto* l = reinterpret_cast<const long*>(data);
      for (unsigned long i = 0; i < items; ++i) {
        out.atoms.push_back(static_cast<Atom>(l[i]));
        for (int k = 0; k < 4; ++k) out.bytes.push_back(static_cast<char>((l[i] >> (8 * k)) & 0xFF));
      }
    }
    XFree(data);
  }
  return type != None;
}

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

std::set<ClipboardFormat> offered_formats(const Atoms& a, const std::set<Atom>& targets) {
  std::set<ClipboardFormat> out;
  for (ClipboardFormat f : {ClipboardFormat::Text, ClipboardFormat::Rtf, ClipboardFormat::Html, ClipboardFormat::Png,
                            ClipboardFormat::Bitmap, ClipboardFormat::Files}) {
    for (Atom t : a.wanted(f)) {
      if (targets.count(t)) {
        out.insert(f);
        break;
      }
    }
  }
  return out;
}

// A notice that the selection got a new owner, and when we took it off the
// connection.
struct OwnerNotice {
  XFixesSelectionNotifyEvent event;
  double seen_ms = 0;
};

// Converts the selection on one connection of its own: the commands' reader
// and each watcher have one. Owner-change notices that come while it waits
// are kept, in order, for its user.
class SelectionReader {
 public:
  SelectionReader(Display* dpy, const Atoms& atoms, const std::atomic<bool>& lost, int fixes_event_base,
                  int timeout_ms)
      : dpy_(dpy), atoms_(atoms), lost_(lost), fixes_event_base_(fixes_event_base), timeout_ms_(timeout_ms) {
    XSetWindowAttributes attrs{};
    attrs.event_mask = PropertyChangeMask;
    window_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                            CopyFromParent, CWEventMask, &attrs);
  }

  Window window() const { return window_; }
  std::deque<OwnerNotice>& notices() { return notices_; }

  // Moves what waits on the connection into the notices.
  void drain() {
    XEvent ev;
    while (!lost_ && XPending(dpy_) > 0) {
      XNextEvent(dpy_, &ev);
      keep_notice(ev);
    }
  }

  // The owner's targets; nullopt with `error` set when it did not say.
  std::optional<std::set<Atom>> targets(Time time, int& error) {
    Property p;
    error = convert(atoms_.targets, time, p);
    if (error) return std::nullopt;
    if (p.format != 32) {
      error = ENODATA;
      return std::nullopt;
    }
    return std::set<Atom>(p.atoms.begin(), p.atoms.end());
  }

  // One format, by its targets best first. `targets` null: the owner did
  // not list them (`targets_error` says why).
  Fetched fetch(ClipboardFormat format, const std::set<Atom>* targets, int targets_error, Time time) {
    const std::vector<Atom> wanted = atoms_.wanted(format);
    std::vector<Atom> order;
    if (targets) {
      for (Atom t : wanted) {
        if (targets->count(t)) order.push_back(t);
      }
      if (order.empty()) return {{}, ClipboardError{ENODATA}};
    } else if (targets_error == ETIMEDOUT) {
      return {{}, ClipboardError{ETIMEDOUT}};
    } else {
      order = wanted;  // an owner without TARGETS: just ask
    }
    for (Atom target : order) {
      Property p;
      int err = convert(target, time, p);
      if (err == ETIMEDOUT || err == EIO) return {{}, ClipboardError{err}};
      if (err) continue;
      return {decode(format, target, p), std::nullopt};
    }
    return {{}, ClipboardError{ENODATA}};
  }

  // Asks the owner for `target`; 0, ENODATA (refused), ETIMEDOUT or EIO.
  int convert(Atom target, Time time, Property& out) {
    // Whatever a late owner still sends for an earlier request goes first.
    drain();
    XEvent ev;
    Atom prop = atoms_.reply[next_reply_++ % 8];
    XDeleteProperty(dpy_, window_, prop);
    XConvertSelection(dpy_, atoms_.clipboard, target, prop, window_, time);
    XFlush(dpy_);
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms_);
    bool got = wait_for(dpy_, deadline, lost_,
                        [&](const XEvent& e) {
                          if (keep_notice(e)) return false;
                          return e.type == SelectionNotify && e.xselection.requestor == window_ &&
                                 e.xselection.selection == atoms_.clipboard && e.xselection.target == target &&
                                 (e.xselection.property == prop || e.xselection.property == None);
                        },
                        ev);
    if (!got) return lost_ ? EIO : ETIMEDOUT;
    if (ev.xselection.property == None) return ENODATA;
    Property first;
    if (!take_property(dpy_, window_, prop, first)) return ENODATA;
    if (first.type != atoms_.incr) {
      out = std::move(first);
      return 0;
    }
    // Incremental: deleting the INCR property (done above) starts it; each
    // new value is one chunk, a zero-length one ends it.
    out = Property{};
    if (first.bytes.size() >= 4) {
      std::uint32_t expected = 0;
      std::memcpy(&expected, first.bytes.data(), 4);
      out.bytes.reserve(std::min<std::uint32_t>(expected, 1u << 30));
    }
    XFlush(dpy_);
    for (;;) {
      deadline = Clock::now() + std::chrono::milliseconds(timeout_ms_);
      got = wait_for(dpy_, deadline, lost_,
                     [&](const XEvent& e) {
                       if (keep_notice(e)) return false;
                       return e.type == PropertyNotify && e.xproperty.window == window_ &&
                              e.xproperty.atom == prop && e.xproperty.state == PropertyNewValue;
                     },
                     ev);
      if (!got) return lost_ ? EIO : ETIMEDOUT;
      Property chunk;
      if (!take_property(dpy_, window_, prop, chunk)) continue;
      XFlush(dpy_);
      if (out.type == None) {
        out.type = chunk.type;
        out.format = chunk.format;
      }
      if (chunk.bytes.empty()) return 0;
      out.bytes += chunk.bytes;
      out.atoms.insert(out.atoms.end(), chunk.atoms.begin(), chunk.atoms.end());
    }
  }

 private:
  bool keep_notice(const XEvent& e) {
    if (e.type != fixes_event_base_ + XFixesSelectionNotify) return false;
    notices_.push_back({*reinterpret_cast<const XFixesSelectionNotifyEvent*>(&e), shell::wall_ms()});
    return true;
  }

  std::string decode(ClipboardFormat format, Atom target, Property& p) {
    if (format == ClipboardFormat::Text) {
      if (p.type == atoms_.string) return latin1_to_utf8(p.bytes);
      if (p.type == atoms_.compound_text) return compound_to_utf8(p);
      return std::move(p.bytes);
    }
    if (format == ClipboardFormat::Files && target == atoms_.gnome_files) {
      size_t nl = p.bytes.find('\n');
      return nl == std::string::npos ? std::string() : p.bytes.substr(nl + 1);
    }
    return std::move(p.bytes);
  }

  std::string compound_to_utf8(const Property& p) {
    XTextProperty tp{};
    tp.value = reinterpret_cast<unsigned char*>(const_cast<char*>(p.bytes.data()));
    tp.encoding = p.type;
    tp.format = 8;
    tp.nitems = p.bytes.size();
    char** list = nullptr;
    int count = 0;
    std::string out;
    if (Xutf8TextPropertyToTextList(dpy_, &tp, &list, &count) >= Success && list) {
      for (int i = 0; i < count; ++i) out += list[i];
      XFreeStringList(list);
    }
    return out;
  }

  Display* dpy_;
  const Atoms& atoms_;
  const std::atomic<bool>& lost_;
  int fixes_event_base_;
  int timeout_ms_;
  Window window_ = None;
  unsigned next_reply_ = 0;
  std::deque<OwnerNotice> notices_;
};

// ---- the watcher ------------------------------------------------------------

// Reads each change the moment it is announced, on its own connection and
// thread, so that a copy made right after it cannot take its content away.
class X11Watcher : public ClipboardWatcher {
 public:
  X11Watcher(std::string display, int timeout_ms, std::shared_ptr<OwnedSlot> own)
      : display_(std::move(display)), timeout_ms_(timeout_ms), own_(std::move(own)),
        stop_(std::make_shared<EventFd>()) {}

  WatcherStop stop_handle() override {
    std::weak_ptr<EventFd> channel = stop_;
    return WatcherStop([channel] {
      if (auto c = channel.lock()) c->signal();
    });
  }

  std::optional<std::string> run(const std::function<void(Snapshot&&)>& on_change) override {
    if (stop_->fd() < 0) return "cannot create the stop channel: " + io_error_text(errno);
    std::atomic<bool> lost{false};
    Display* dpy = open_display(display_, &lost);
    if (!dpy) return std::string("cannot open the X display");
    int event_base = 0, error_base = 0;
    if (!XFixesQueryExtension(dpy, &event_base, &error_base)) {
      close_display(dpy);
      return std::string("the X server has no XFixes extension");
    }
    Atoms atoms{};
    if (!atoms.intern(dpy)) {
      close_display(dpy);
      return std::string("cannot register the clipboard targets with the X server");
    }
    SelectionReader reader(dpy, atoms, lost, event_base, timeout_ms_);
    XFixesSelectSelectionInput(dpy, DefaultRootWindow(dpy), atoms.clipboard,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    XFlush(dpy);
    std::optional<std::string> failure;
    for (;;) {
      reader.drain();
      // Notices that came while one change was read wait their turn.
      while (!lost && !reader.notices().empty() && !stop_requested()) {
        OwnerNotice notice = reader.notices().front();
        reader.notices().pop_front();
        on_change(capture(reader, atoms, notice));
        reader.drain();
      }
      if (lost) {
        failure = "the X display connection was lost";
        break;
      }
      if (stop_requested()) break;
      pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {stop_->fd(), POLLIN, 0}};
      int rc = ::poll(fds, 2, -1);
      if (rc < 0 && errno == EINTR) continue;
      if (rc < 0) {
        failure = "waiting failed: " + io_error_text(errno);
        break;
      }
      if (fds[1].revents & POLLIN) break;
      if (fds[0].revents & (POLLERR | POLLHUP)) {
        failure = "the X display connection was lost";
        break;
      }
    }
    close_display(dpy);
    return failure;
  }

 private:
  bool stop_requested() {
    pollfd p{stop_->fd(), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
  }

  Snapshot capture(SelectionReader& reader, const Atoms& atoms, const OwnerNotice& notice) {
    Snapshot s;
    s.notified_ms = notice.seen_ms;
    const Window owner = notice.event.owner;
    if (owner != None && own_ && owner == own_->window) {
      // Our own write: its content is in memory.
      if (auto owned = own_->current()) {
        for (const auto& o : owned->offers) s.offered.insert(o.format);
        for (ClipboardFormat f : formats_to_capture(s.offered)) {
          for (const auto& o : owned->offers) {
            if (o.format == f) {
              s.captured[f] = {o.bytes, std::nullopt};
              break;
            }
          }
        }
      }
    } else if (owner != None) {
      // The change's own time: an owner that follows the rules refuses it
      // once a later copy has replaced it, rather than hand over that one.
      const Time time = notice.event.selection_timestamp;
      int error = 0;
      auto targets = reader.targets(time, error);
      if (targets) {
        s.offered = offered_formats(atoms, *targets);
        for (ClipboardFormat f : formats_to_capture(s.offered)) s.captured[f] = reader.fetch(f, &*targets, 0, time);
      } else {
        // Mostly a later copy that replaced this one before it could be read:
        // the copy is lost, and that must not be silent.
        shell::log_warn("mor_clipboard::listener",
                        std::string("a clipboard change could not be read: its owner ") +
                            (error == ETIMEDOUT ? "did not answer in time" : "no longer offered it"));
      }
    }
    s.ready_ms = shell::wall_ms();
    return s;
  }

  std::string display_;
  int timeout_ms_;
  std::shared_ptr<OwnedSlot> own_;
  std::shared_ptr<EventFd> stop_;
};

// ---- the access -------------------------------------------------------------

class X11Clipboard : public ClipboardAccess {
 public:
  explicit X11Clipboard(X11ClipboardOptions options)
      : options_(std::move(options)), own_(std::make_shared<OwnedSlot>()) {}

  ~X11Clipboard() override {
    stopping_ = true;
    wake_.signal();
    if (service_.joinable()) service_.join();
    reader_.reset();
    close_display(service_dpy_);
    close_display(reader_dpy_);
  }

  bool open(std::string& error) {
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

  bool has(ClipboardFormat format) override {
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

  Fetched read(ClipboardFormat format) override {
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
    Fetched f = reader_->fetch(format, targets ? &*targets : nullptr, last_error_, CurrentTime);
    absorb_notices();
    return f;
  }

  std::optional<ClipboardError> write(const std::vector<Offer>& offers) override {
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

  WatcherFactory watcher_factory() override {
    std::string display = options_.display;
    int timeout = options_.reply_timeout_ms;
    auto own = own_;
    return [display, timeout, own] { return std::make_unique<X11Watcher>(display, timeout, own); };
  }

 private:
  struct OwnRequest {
    std::shared_ptr<Owned> owned;
    std::promise<int> done;
  };

  struct Transfer {
    Window requestor;
    Atom property;
    Atom type;
    std::shared_ptr<const std::string> bytes;
    size_t offset = 0;
    Clock::time_point last;
  };

  Window make_window(Display* dpy) {
    XSetWindowAttributes attrs{};
    attrs.event_mask = PropertyChangeMask;
    return XCreateWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                         CopyFromParent, CWEventMask, &attrs);
  }

  // ---- reading (command threads, under reader_mutex_) ----

  // Owner-change notices end the cached targets.
  bool absorb_notices() {
    if (reader_->notices().empty()) return false;
    reader_->notices().clear();
    ++owner_generation_;
    cached_targets_.reset();
    return true;
  }

  // An owner offers the same targets until the selection is set again, so
  // the format tests and the read of one change ask the owner only once.
  std::optional<std::set<Atom>> fetch_targets(Window owner) {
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

  // ---- serving (service thread only) ----

  void serve() {
    const int xfd = ConnectionNumber(service_dpy_);
    while (!stopping_ && !service_lost_) {
        while (!service_lost_ && XPending(service_dpy_) > 0) {
        XEvent ev;
        XNextEvent(service_dpy_, &ev);
        handle(ev);
      }
      take_requests();
      expire_transfers();
      XFlush(service_dpy_);
      if (XPending(service_dpy_) > 0) continue;
      pollfd fds[2] = {{xfd, POLLIN, 0}, {wake_.fd(), POLLIN, 0}};
      int rc = ::poll(fds, 2, transfers_.empty() ? -1 : 1000);
      if (rc > 0 && (fds[1].revents & POLLIN)) wake_.drain();
      if (rc > 0 && (fds[0].revents & (POLLERR | POLLHUP))) break;
    }
    // Writers waiting on a dead service thread get an answer, not a hang.
    std::lock_guard lock(requests_mutex_);
    for (auto& r : requests_) r.done.set_value(EIO);
    requests_.clear();
  }

  void take_requests() {
    std::deque<OwnRequest> pending;
    {
      std::lock_guard lock(requests_mutex_);
      pending.swap(requests_);
    }
    for (auto& r : pending) r.done.set_value(take_ownership(std::move(r.owned)));
  }

  // A real server time, so that other programs can order our ownership.
  Time server_time() {
    XChangeProperty(service_dpy_, owner_win_, atoms_.time_probe, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    XFlush(service_dpy_);
    XEvent ev;
    auto deadline = Clock::now() + std::chrono::milliseconds(options_.reply_timeout_ms);
    std::vector<XEvent> others;
    bool got = wait_for(service_dpy_, deadline, service_lost_,
                        [&](const XEvent& e) {
                          if (e.type == PropertyNotify && e.xproperty.window == owner_win_ &&
                              e.xproperty.atom == atoms_.time_probe) {
                            return true;
                          }
                          others.push_back(e);
                          return false;
                        },
                        ev);
    for (auto& e : others) handle(e);
    return got ? ev.xproperty.time : CurrentTime;
  }

  int take_ownership(std::shared_ptr<Owned> owned) {
    if (service_lost_) return EIO;
    owned->since = server_time();
    own_->set(owned);
    XSetSelectionOwner(service_dpy_, atoms_.clipboard, owner_win_, owned->since);
    if (XGetSelectionOwner(service_dpy_, atoms_.clipboard) != owner_win_) {
      own_->set(nullptr);
      return service_lost_ ? EIO : EBUSY;
    }
    return 0;
  }

  void handle(const XEvent& ev) {
    switch (ev.type) {
      case SelectionRequest: answer(ev.xselectionrequest); break;
      case SelectionClear:
        if (ev.xselectionclear.selection == atoms_.clipboard) own_->set(nullptr);
        break;
      case PropertyNotify:
        if (ev.xproperty.state == PropertyDelete) next_chunk(ev.xproperty.window, ev.xproperty.atom);
        break;
      default: break;
    }
  }

  void answer(const XSelectionRequestEvent& req) {
    auto owned = own_->current();
    Atom property = req.property == None ? req.target : req.property;
    bool ok = false;
    if (owned && req.selection == atoms_.clipboard && req.owner == owner_win_ &&
        (req.time == CurrentTime || owned->since == CurrentTime || req.time >= owned->since)) {
      ok = put_target(*owned, req.requestor, req.target, property);
    }
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = req.display;
    reply.xselection.requestor = req.requestor;
    reply.xselection.selection = req.selection;
    reply.xselection.target = req.target;
    reply.xselection.property = ok ? property : None;
    reply.xselection.time = req.time;
    XSendEvent(service_dpy_, req.requestor, False, NoEventMask, &reply);
    XFlush(service_dpy_);
  }

  bool put_target(const Owned& owned, Window requestor, Atom target, Atom property) {
    if (target == atoms_.targets) {
      std::vector<long> list = {static_cast<long>(atoms_.targets), static_cast<long>(atoms_.timestamp)};
      for (const auto& t : owned.targets) list.push_back(static_cast<long>(t.first));
      XChangeProperty(service_dpy_, requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
      return true;
    }
    if (target == atoms_.timestamp) {
      long t = static_cast<long>(owned.since);
      XChangeProperty(service_dpy_, requestor, property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&t), 1);
      return true;
    }
    for (const auto& [atom, served] : owned.targets) {
      if (atom != target) continue;
      const std::string& bytes = *served.bytes;
      if (bytes.size() > chunk_) {
        XSelectInput(service_dpy_, requestor, PropertyChangeMask);
        long size = static_cast<long>(bytes.size());
        XChangeProperty(service_dpy_, requestor, property, atoms_.incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        transfers_.push_back({requestor, property, served.type, served.bytes, 0, Clock::now()});
      } else {
        XChangeProperty(service_dpy_, requestor, property, served.type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
      }
      return true;
    }
    return false;
  }

  void next_chunk(Window window, Atom property) {
    for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
      if (it->requestor != window || it->property != property) continue;
      const std::string& bytes = *it->bytes;
      size_t n = std::min(chunk_, bytes.size() - it->offset);
      XChangeProperty(service_dpy_, window, property, it->type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(bytes.data() + it->offset), static_cast<int>(n));
      it->offset += n;
      it->last = Clock::now();
      if (n == 0) finish(it);
      return;
    }
  }

  void finish(std::list<Transfer>::iterator it) {
    Window w = it->requestor;
    transfers_.erase(it);
    for (const auto& t : transfers_) {
      if (t.requestor == w) return;
    }
    XSelectInput(service_dpy_, w, NoEventMask);
  }

  // A requestor that stopped taking chunks (or vanished) is given up on.
  void expire_transfers() {
    auto limit = std::chrono::milliseconds(std::max(5000, options_.reply_timeout_ms * 5));
    for (auto it = transfers_.begin(); it != transfers_.end();) {
      auto next = std::next(it);
      if (Clock::now() - it->last > limit) finish(it);
      it = next;
    }
  }

  X11ClipboardOptions options_;
  Atoms atoms_{};
  size_t chunk_ = 256 * 1024;

  Display* reader_dpy_ = nullptr;
  std::unique_ptr<SelectionReader> reader_;
  std::atomic<bool> reader_lost_{false};
  std::mutex reader_mutex_;
  int last_error_ = 0;
  std::uint64_t owner_generation_ = 0;
  std::optional<std::set<Atom>> cached_targets_;
  Window cached_owner_ = None;
  std::uint64_t cached_generation_ = 0;

  Display* service_dpy_ = nullptr;
  Window owner_win_ = None;
  std::atomic<bool> service_lost_{false};
  std::thread service_;
  std::atomic<bool> stopping_{false};
  EventFd wake_;
  std::list<Transfer> transfers_;

  std::shared_ptr<OwnedSlot> own_;

  std::mutex requests_mutex_;
  std::deque<OwnRequest> requests_;
};

}  // namespace

std::unique_ptr<ClipboardAccess> make_x11_clipboard(std::string& error, const X11ClipboardOptions& options) {
  auto access = std::make_unique<X11Clipboard>(options);
  if (!access->open(error)) return nullptr;
  return access;
}

}  // namespace clipboard
