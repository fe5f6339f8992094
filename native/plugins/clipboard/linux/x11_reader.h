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

  // The targets of the owner of `selection` (the clipboard when None);
  // nullopt with `error` set when it did not say.
  std::optional<std::set<Atom>> targets(Time time, int& error, Atom selection = None);

  // One format, by its targets best first. `targets` null: the owner did
  // not list them (`targets_error` says why).
  Fetched fetch(ClipboardFormat format, const std::set<Atom>* targets, int targets_error, Time time);

  // How many owner-change notices this reader has taken off its connection:
  // what it read between two counts that differ may come from two contents.
  std::uint64_t notices_seen() const { return notices_seen_; }

  // Whether the owner of `selection` (the clipboard when None) marks its
  // content as a secret, never to be kept: the hint target read by
  // is_secret_hint. A hint listed but not given counts too.
  bool marked_secret(const std::set<Atom>& targets, Time time, Atom selection = None);

  // Asks the owner of `selection` (the clipboard when None) for `target`;
  // 0, ENODATA (refused), ETIMEDOUT or EIO.
  int convert(Atom target, Time time, Property& out, Atom selection = None);

 private:
  bool keep_notice(const XEvent& e);
  bool is_answer(const XEvent& e, Atom target, Atom prop, Atom selection) const;
  Atom ask(Atom target, Time time, Atom selection);
  int read_answer(const XSelectionEvent& answer, Atom prop, Property& out);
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
  std::uint64_t notices_seen_ = 0;
};

}  // namespace clipboard::x11
