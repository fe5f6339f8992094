// The service thread: owning the selection, answering other programs'
// requests, and sending large answers in incremental (INCR) chunks.
#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "plugins/clipboard/formats.h"
#include "plugins/clipboard/linux/x11_access.h"

namespace clipboard::x11 {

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

void X11Clipboard::serve() {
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

void X11Clipboard::take_requests() {
  std::deque<OwnRequest> pending;
  {
    std::lock_guard lock(requests_mutex_);
    pending.swap(requests_);
  }
  for (auto& r : pending) r.done.set_value(take_ownership(std::move(r.owned)));
}

// A real server time, so that other programs can order our ownership.
Time X11Clipboard::server_time() {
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

int X11Clipboard::take_ownership(std::shared_ptr<Owned> owned) {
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

void X11Clipboard::handle(const XEvent& ev) {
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

void X11Clipboard::answer(const XSelectionRequestEvent& req) {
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

bool X11Clipboard::put_target(const Owned& owned, Window requestor, Atom target, Atom property) {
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

void X11Clipboard::next_chunk(Window window, Atom property) {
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

void X11Clipboard::finish(std::list<Transfer>::iterator it) {
  Window w = it->requestor;
  transfers_.erase(it);
  for (const auto& t : transfers_) {
    if (t.requestor == w) return;
  }
  XSelectInput(service_dpy_, w, NoEventMask);
}

// A requestor that stopped taking chunks (or vanished) is given up on.
void X11Clipboard::expire_transfers() {
  auto limit = std::chrono::milliseconds(std::max(5000, options_.reply_timeout_ms * 5));
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    auto next = std::next(it);
    if (Clock::now() - it->last > limit) finish(it);
    it = next;
  }
}

}  // namespace clipboard::x11
