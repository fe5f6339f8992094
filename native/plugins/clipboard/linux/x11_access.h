#pragma once
// The access over the CLIPBOARD selection. Commands read on one connection
// (x11_clipboard.cpp); a service thread owns the selection and answers other
// programs on another (x11_serving.cpp).
#include <X11/Xlib.h>

#include <atomic>
#include <deque>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "plugins/clipboard/clipboard_access.h"
#include "plugins/clipboard/linux/x11_clipboard.h"
#include "plugins/clipboard/linux/x11_connection.h"
#include "plugins/clipboard/linux/x11_owned.h"
#include "plugins/clipboard/linux/x11_reader.h"

namespace clipboard::x11 {

class X11Clipboard : public ClipboardAccess {
 public:
  explicit X11Clipboard(X11ClipboardOptions options)
      : options_(std::move(options)), own_(std::make_shared<OwnedSlot>()) {}
  ~X11Clipboard() override;

  bool open(std::string& error);
  bool has(ClipboardFormat format) override;
  Fetched read(ClipboardFormat format) override;
  bool marked(Source source) override;
  std::optional<ClipboardError> write(const std::vector<Offer>& offers) override;
  WatcherFactory watcher_factory() override;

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

  Window make_window(Display* dpy);

  // ---- reading (command threads, under reader_mutex_) ----
  bool absorb_notices();
  std::optional<std::set<Atom>> fetch_targets(Window owner);

  // ---- serving (service thread only) ----
  void serve();
  void take_requests();
  Time server_time();
  int take_ownership(std::shared_ptr<Owned> owned);
  void handle(const XEvent& ev);
  void answer(const XSelectionRequestEvent& req);
  bool put_target(const Owned& owned, Window requestor, Atom target, Atom property);
  void next_chunk(Window window, Atom property);
  void finish(std::list<Transfer>::iterator it);
  void expire_transfers();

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

}  // namespace clipboard::x11
