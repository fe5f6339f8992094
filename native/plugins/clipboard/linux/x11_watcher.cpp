#include "plugins/clipboard/linux/x11_watcher.h"

#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "plugins/clipboard/formats.h"
#include "plugins/clipboard/linux/x11_reader.h"
#include "plugins/clipboard/snapshots.h"
#include "shell/core/call_marks.h"
#include "shell/core/log.h"

namespace clipboard::x11 {

namespace {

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
    // Read, not yet handed on. A copy lives only while its owner holds the
    // clipboard, often a few milliseconds in a burst: a waiting notice is
    // read before anything read earlier is handed on (which builds and sends
    // its event), and notices wait their turn only behind other reads.
    std::deque<Snapshot> read;
    for (;;) {
      reader.drain();
      while (!lost && !stop_requested()) {
        if (!reader.notices().empty()) {
          OwnerNotice notice = reader.notices().front();
          reader.notices().pop_front();
          if (auto s = capture(dpy, reader, atoms, notice)) read.push_back(std::move(*s));
        } else if (!read.empty()) {
          on_change(std::move(read.front()));
          read.pop_front();
        } else {
          break;
        }
        reader.drain();
      }
      // What was read before a stop or a lost connection is still a copy.
      for (; !read.empty(); read.pop_front()) on_change(std::move(read.front()));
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

  // What was read, as one number: enough to tell a repeat of the last read.
  static std::optional<std::size_t> fingerprint(const Snapshot& s) {
    if (nothing_read(s)) return std::nullopt;
    std::size_t h = 0;
    for (const auto& [format, fetched] : s.captured) {
      if (!fetched.ok()) continue;
      const std::size_t part = std::hash<std::string>{}(fetched.bytes) ^ (static_cast<std::size_t>(format) << 1);
      h ^= part + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    }
    return h;
  }

  static bool nothing_read(const Snapshot& s) {
    return std::none_of(s.captured.begin(), s.captured.end(), [](const auto& c) { return c.second.ok(); });
  }

  static void log_unread(int error) {
    shell::log_warn("mor_clipboard::listener",
                    std::string("a clipboard change could not be read: its owner ") +
                        (error == ETIMEDOUT ? "did not answer in time" : "no longer offered it"));
  }

  // Nothing for a copy marked secret: it is neither held nor announced.
  std::optional<Snapshot> capture(Display* dpy, SelectionReader& reader, const Atoms& atoms, const OwnerNotice& notice) {
    std::optional<Snapshot> read = read_change(dpy, reader, atoms, notice);
    if (!read) {
      overtaken_ = std::nullopt;
      return read;
    }
    Snapshot& s = *read;
    give_rich_copy_its_text(s);
    // Many owners answer a request for an earlier change with what they hold
    // now. When the clipboard had changed hands by the end of a read and the
    // next change reads the same, the read was the later copy's: the earlier
    // copy is lost, and that must not be silent.
    const auto print = fingerprint(s);
    if (print && overtaken_ && *print == *overtaken_)
      shell::log_warn("mor_clipboard::listener",
                      "a clipboard change could not be read: a later copy replaced it before its owner answered");
    overtaken_ = replaced_ ? print : std::nullopt;
    return read;
  }

  std::optional<Snapshot> read_change(Display* dpy, SelectionReader& reader, const Atoms& atoms, const OwnerNotice& notice) {
    Snapshot s;
    replaced_ = false;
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
    } else if (owner == None) {
      // Its owner left or cleared it: nothing was copied, nothing is lost.
      shell::log_debug("mor_clipboard::listener", "the clipboard was emptied: its owner left or cleared it");
      return std::nullopt;
    } else {
      // The change's own time: an owner that follows the rules refuses it
      // once a later copy has replaced it, rather than hand over that one.
      const Time time = notice.event.selection_timestamp;
      int error = 0;
      shell::mark_call(shell::CallMark::Requested, "", "clipboard", time);
      // Nothing of the content is asked for before the owner's mark is
      // known: asked with the targets, a password manager's text would be
      // transferred (and could linger in our buffers) only to be dropped.
      auto targets = reader.targets(time, error);
      if (targets && reader.marked_secret(*targets, time)) {
        shell::log_info("mor_clipboard::listener", "a copy marked as secret was not recorded");
        return std::nullopt;
      }
      if (targets) {
        s.offered = offered_formats(atoms, *targets);
        std::vector<ClipboardFormat> formats = formats_to_capture(s.offered);
        // The text first: most rows are text, and it is asked for soonest.
        std::stable_partition(formats.begin(), formats.end(), [](ClipboardFormat f) { return f == ClipboardFormat::Text; });
        // Each form's answer is counted after the notices that came before
        // it: an owner that set the clipboard again between two answers (as
        // programs that copy twice do) gave forms of two contents.
        std::optional<std::uint64_t> first_answer;
        bool mixed = false;
        for (ClipboardFormat f : formats) {
          s.captured[f] = reader.fetch(f, &*targets, 0, time);
          if (!first_answer) first_answer = reader.notices_seen();
          else mixed = mixed || reader.notices_seen() != *first_answer;
        }
        if (mixed) {
          // The later change is read on its own, whole: this one would be
          // a row of two contents. A program that sets the clipboard twice
          // for one copy (LibreOffice does) loses nothing by it.
          const bool same_owner = std::all_of(reader.notices().begin(), reader.notices().end(),
                                              [&](const OwnerNotice& n) { return n.event.owner == owner; });
          if (same_owner)
            shell::log_debug("mor_clipboard::listener", "a clipboard change was set again by its owner while it was read; the later one is kept");
          else
            shell::log_warn("mor_clipboard::listener",
                            "a clipboard change could not be read: a later copy replaced it while it was being read");
          replaced_ = true;
          return std::nullopt;
        }
        // It offered kinds we take and gave none of them: as lost as a copy
        // whose owner never answered.
        if (!s.captured.empty() && nothing_read(s)) log_unread(s.captured.begin()->second.error->code);
        // Replaced by the end of the read: by another window, or by any later
        // change at all. Window ids prove nothing alone: the X server gives an
        // exited program's ids to the next one, so two copies apart may share
        // one. The owner query is a round trip, so every change announced
        // before its answer is in the queue after the drain.
        const bool other_owner = XGetSelectionOwner(dpy, atoms.clipboard) != owner;
        reader.drain();
        replaced_ = other_owner || !reader.notices().empty();
      } else {
        // Mostly a later copy that replaced this one before it could be read:
        // the copy is lost, and that must not be silent.
        log_unread(error);
      }
    }
    return s;
  }

  std::string display_;
  int timeout_ms_;
  std::shared_ptr<OwnedSlot> own_;
  std::shared_ptr<EventFd> stop_;
  bool replaced_ = false;                   // the last read ended under another owner
  std::optional<std::size_t> overtaken_;   // what that read got
};

}  // namespace

std::unique_ptr<ClipboardWatcher> make_watcher(std::string display, int timeout_ms, std::shared_ptr<OwnedSlot> own) {
  return std::make_unique<X11Watcher>(std::move(display), timeout_ms, std::move(own));
}

}  // namespace clipboard::x11
