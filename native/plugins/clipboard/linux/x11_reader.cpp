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
    keep_notice(ev);
  }
}

std::optional<std::set<Atom>> SelectionReader::targets(Time time, int& error, Atom selection) {
  Property p;
  error = convert(atoms_.targets, time, p, selection);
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
    int err = convert(target, time, p);
    if (err == ETIMEDOUT || err == EIO) return {{}, ClipboardError{err}};
    if (err) continue;
    return {decode(format, target, p), std::nullopt};
  }
  return {{}, ClipboardError{ENODATA}};
}

bool SelectionReader::marked_secret(const std::set<Atom>& targets, Time time, Atom selection) {
  if (!targets.count(atoms_.password_hint)) return false;
  Property hint;
  if (convert(atoms_.password_hint, time, hint, selection) != 0) return true;
  return is_secret_hint(hint.bytes);
}

Atom SelectionReader::ask(Atom target, Time time, Atom selection) {
  Atom prop = atoms_.reply[next_reply_++ % 8];
  XDeleteProperty(dpy_, window_, prop);
  XConvertSelection(dpy_, selection, target, prop, window_, time);
  return prop;
}

bool SelectionReader::is_answer(const XEvent& e, Atom target, Atom prop, Atom selection) const {
  return e.type == SelectionNotify && e.xselection.requestor == window_ && e.xselection.selection == selection &&
         e.xselection.target == target && (e.xselection.property == prop || e.xselection.property == None);
}

int SelectionReader::convert(Atom target, Time time, Property& out, Atom selection) {
  if (selection == None) selection = atoms_.clipboard;
  // Whatever a late owner still sends for an earlier request goes first.
  drain();
  XEvent ev;
  Atom prop = ask(target, time, selection);
  XFlush(dpy_);
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms_);
  bool got = wait_for(dpy_, deadline, lost_,
                      [&](const XEvent& e) {
                        if (keep_notice(e)) return false;
                        return is_answer(e, target, prop, selection);
                      },
                      ev);
  if (!got) return lost_ ? EIO : ETIMEDOUT;
  return read_answer(ev.xselection, prop, out);
}

int SelectionReader::read_answer(const XSelectionEvent& answer, Atom prop, Property& out) {
  XEvent ev;
  if (answer.property == None) return ENODATA;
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
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms_);
    bool got = wait_for(dpy_, deadline, lost_,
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

bool SelectionReader::keep_notice(const XEvent& e) {
  if (e.type != fixes_event_base_ + XFixesSelectionNotify) return false;
  const auto& notice = *reinterpret_cast<const XFixesSelectionNotifyEvent*>(&e);
  ++notices_seen_;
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
