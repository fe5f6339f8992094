#include "plugins/clipboard/linux/x11_reader.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "plugins/clipboard/formats.h"
#include "shell/core/call_marks.h"

namespace clipboard::x11 {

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

SelectionReader::SelectionReader(Display* dpy, const Atoms& atoms, const std::atomic<bool>& lost,
                                 int fixes_event_base, int timeout_ms)
    : dpy_(dpy), atoms_(atoms), lost_(lost), fixes_event_base_(fixes_event_base), timeout_ms_(timeout_ms) {
  XSetWindowAttributes attrs{};
  attrs.event_mask = PropertyChangeMask;
  window_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                          CopyFromParent, CWEventMask, &attrs);
}

void SelectionReader::drain() {
  XEvent ev;
  while (!lost_ && XPending(dpy_) > 0) {
    XNextEvent(dpy_, &ev);
    keep(ev);
  }
}

std::optional<std::set<Atom>> SelectionReader::targets(Time time, int& error) {
  Property p;
  // While an early request waits, its owner may be sending it in pieces,
  // and some owners take any deletion on our window for our taking a piece:
  // a 60 MB copy came one piece short. The property is deleted at its reuse.
  error = convert(atoms_.targets, time, p, !early_);
  if (error) return std::nullopt;
  if (p.format != 32) {
    error = ENODATA;
    return std::nullopt;
  }
  return std::set<Atom>(p.atoms.begin(), p.atoms.end());
}

Fetched SelectionReader::fetch(ClipboardFormat format, const std::set<Atom>* targets, int targets_error, Time time) {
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
    int err = early_ && early_->target == target && early_->time == time ? take_early(p) : convert(target, time, p);
    if (err == ETIMEDOUT || err == EIO) return {{}, ClipboardError{err}};
    if (err) continue;
    return {decode(format, target, p), std::nullopt};
  }
  return {{}, ClipboardError{ENODATA}};
}

bool SelectionReader::marked_secret(const std::set<Atom>& targets, Time time) {
  if (!targets.count(atoms_.password_hint)) return false;
  Property hint;
  if (convert(atoms_.password_hint, time, hint) != 0) return true;
  return is_secret_hint(hint.bytes);
}

Atom SelectionReader::ask(Atom target, Time time) {
  Atom prop = atoms_.reply[next_reply_++ % 8];
  XDeleteProperty(dpy_, window_, prop);
  XConvertSelection(dpy_, atoms_.clipboard, target, prop, window_, time);
  return prop;
}

bool SelectionReader::is_answer(const XEvent& e, Atom target, Atom prop) const {
  return e.type == SelectionNotify && e.xselection.requestor == window_ && e.xselection.selection == atoms_.clipboard &&
         e.xselection.target == target && (e.xselection.property == prop || e.xselection.property == None);
}

bool SelectionReader::keep(const XEvent& e) {
  if (keep_notice(e)) return true;
  if (!early_ || !early_->sent || early_->answered || !is_answer(e, early_->target, early_->prop)) return false;
  early_->answered = true;
  early_->answer = e.xselection;
  return true;
}

void SelectionReader::ask_early(Atom target, Time time) {
  drop_early();
  early_ = Early{target, None, time};
}

void SelectionReader::send_early() {
  if (!early_ || early_->sent) return;
  early_->prop = ask(early_->target, early_->time);
  early_->sent = true;
}

void SelectionReader::drop_early() {
  if (!early_) return;
  if (early_->sent) XDeleteProperty(dpy_, window_, early_->prop);
  early_.reset();
}

void SelectionReader::settle_early() {
  if (!early_) return;
  Property unused;
  take_early(unused);
}

int SelectionReader::take_early(Property& out) {
  send_early();
  XFlush(dpy_);
  XEvent ev;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms_);
  if (!early_->answered &&
      !wait_for(dpy_, deadline, lost_, [&](const XEvent& e) { return keep(e) && early_->answered; }, ev)) {
    drop_early();
    return lost_ ? EIO : ETIMEDOUT;
  }
  const Early early = *early_;
  early_.reset();
  return read_answer(early.answer, early.prop, out);
}

int SelectionReader::convert(Atom target, Time time, Property& out, bool remove) {
  // Whatever a late owner still sends for an earlier request goes first.
  drain();
  XEvent ev;
  Atom prop = ask(target, time);
  send_early();
  XFlush(dpy_);
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms_);
  bool got = wait_for(dpy_, deadline, lost_,
                      [&](const XEvent& e) {
                        if (keep(e)) return false;
                        return is_answer(e, target, prop);
                      },
                      ev);
  if (!got) return lost_ ? EIO : ETIMEDOUT;
  return read_answer(ev.xselection, prop, out, remove);
}

int SelectionReader::read_answer(const XSelectionEvent& answer, Atom prop, Property& out, bool remove) {
  XEvent ev;
  if (answer.property == None) return ENODATA;
  Property first;
  if (!take_property(dpy_, window_, prop, first, remove)) return ENODATA;
  if (first.type != atoms_.incr) {
    out = std::move(first);
    return 0;
  }
  if (!remove) XDeleteProperty(dpy_, window_, prop);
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
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms_);
    bool got = wait_for(dpy_, deadline, lost_,
                        [&](const XEvent& e) {
                          if (keep(e)) return false;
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

bool SelectionReader::keep_notice(const XEvent& e) {
  if (e.type != fixes_event_base_ + XFixesSelectionNotify) return false;
  const auto& notice = *reinterpret_cast<const XFixesSelectionNotifyEvent*>(&e);
  notices_.push_back({notice, std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count()});
  shell::mark_call(shell::CallMark::Noticed, "", "clipboard", notice.selection_timestamp);
  return true;
}

std::string SelectionReader::decode(ClipboardFormat format, Atom target, Property& p) {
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

std::string SelectionReader::compound_to_utf8(const Property& p) {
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

}  // namespace clipboard::x11
