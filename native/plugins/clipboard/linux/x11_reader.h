#pragma once
// Reading the selection: the owner's targets, one format's bytes, and the
// incremental (INCR) transfers a large answer comes in.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <atomic>
#include <deque>
#include <optional>
#include <set>
#include <string>

#include "plugins/clipboard/clipboard_access.h"
#include "plugins/clipboard/linux/x11_connection.h"

namespace clipboard::x11 {

// The formats whose targets the owner lists.
std::set<ClipboardFormat> offered_formats(const Atoms& a, const std::set<Atom>& targets);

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
                  int timeout_ms);

  Window window() const { return window_; }
  std::deque<OwnerNotice>& notices() { return notices_; }

  // Moves what waits on the connection into the notices.
  void drain();

  // The owner's targets; nullopt with `error` set when it did not say.
  std::optional<std::set<Atom>> targets(Time time, int& error);

  // One format, by its targets best first. `targets` null: the owner did
  // not list them (`targets_error` says why).
  Fetched fetch(ClipboardFormat format, const std::set<Atom>* targets, int targets_error, Time time);

  // Whether the owner marks the copy as a secret, never to be kept: the
  // hint target read by is_secret_hint. A hint listed but not given counts too.
  bool marked_secret(const std::set<Atom>& targets, Time time);

  // Asks the owner for `target`; 0, ENODATA (refused), ETIMEDOUT or EIO.
  // `remove` false leaves the answer's property in place (see `targets`).
  int convert(Atom target, Time time, Property& out, bool remove = true);

  // Asks the owner for `target` right after the next request (the owner's
  // targets), its answer read by the next `fetch` of that target at that
  // time: a copy's text is on its way while the targets are read. After
  // them, not before: an owner sending a long text in pieces may answer no
  // other request meanwhile.
  void ask_early(Atom target, Time time);
  // Lets go of an early request not read: nothing of its answer is read,
  // and the property it comes in is deleted.
  void drop_early();
  // Reads what is still to come of an early request and lets it go: an
  // owner sending it in pieces may serve nobody else meanwhile.
  void settle_early();

 private:
  struct Early {
    Atom target;
    Atom prop;
    Time time;
    bool sent = false;
    bool answered = false;
    XSelectionEvent answer{};
  };
  bool keep_notice(const XEvent& e);
  // Keeps a notice, or the early request's answer; false for anything else.
  bool keep(const XEvent& e);
  bool is_answer(const XEvent& e, Atom target, Atom prop) const;
  Atom ask(Atom target, Time time);
  int read_answer(const XSelectionEvent& answer, Atom prop, Property& out, bool remove = true);
  int take_early(Property& out);
  void send_early();
  std::string decode(ClipboardFormat format, Atom target, Property& p);
  std::string compound_to_utf8(const Property& p);

  Display* dpy_;
  const Atoms& atoms_;
  const std::atomic<bool>& lost_;
  int fixes_event_base_;
  int timeout_ms_;
  Window window_ = None;
  unsigned next_reply_ = 0;
  std::deque<OwnerNotice> notices_;
  std::optional<Early> early_;
};

}  // namespace clipboard::x11
