#pragma once
// An in-memory clipboard behind the access seam, shared by the plugin
// under test and the test body.
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include "plugins/clipboard/clipboard_access.h"
#include "plugins/clipboard/snapshots.h"

namespace clipboard_test {

struct FakeClipboard {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<clipboard::Offer> offers;
  std::optional<int> fail_reads;    // every read fails with this code
  std::optional<int> fail_writes;   // every write fails with this code
  bool throw_on_read = false;       // a read that blows up mid-way
  std::set<clipboard::Source> marked;  // what holds a content marked secret
  unsigned changes = 0;             // bumps on every successful write or set()
  unsigned watchers_started = 0;
  unsigned watchers_running = 0;

  // Another program puts these on the clipboard.
  void set(std::vector<clipboard::Offer> o) {
    std::lock_guard lock(mutex);
    offers = std::move(o);
    ++changes;
    changed.notify_all();
  }
};

class FakeWatcher : public clipboard::ClipboardWatcher {
 public:
  explicit FakeWatcher(std::shared_ptr<FakeClipboard> board)
      : board_(std::move(board)), stop_(std::make_shared<Flag>()) {}

  clipboard::WatcherStop stop_handle() override {
    std::weak_ptr<Flag> flag = stop_;
    std::weak_ptr<FakeClipboard> board = board_;
    return clipboard::WatcherStop([flag, board] {
      auto f = flag.lock();
      auto b = board.lock();
      if (!f || !b) return;
      std::lock_guard lock(b->mutex);
      f->stopped = true;
      b->changed.notify_all();
    });
  }

  std::optional<std::string> run(const std::function<void(clipboard::Snapshot&&)>& on_change) override {
    std::unique_lock lock(board_->mutex);
    ++board_->watchers_started;
    ++board_->watchers_running;
    board_->changed.notify_all();
    unsigned seen = board_->changes;
    for (;;) {
      board_->changed.wait(lock, [&] { return stop_->stopped || board_->changes != seen; });
      if (stop_->stopped) break;
      unsigned pending = board_->changes - seen;
      seen = board_->changes;
      clipboard::Snapshot now = snapshot_locked();
      lock.unlock();
      for (unsigned k = 0; k < pending; ++k) {
        clipboard::Snapshot copy = now;
        on_change(std::move(copy));
      }
      lock.lock();
    }
    --board_->watchers_running;
    board_->changed.notify_all();
    return std::nullopt;
  }

 private:
  // What the listener would have read of the board's content.
  clipboard::Snapshot snapshot_locked() {
    clipboard::Snapshot s;
    for (const auto& o : board_->offers) s.offered.insert(o.format);
    for (auto f : clipboard::formats_to_capture(s.offered)) {
      for (const auto& o : board_->offers) {
        if (o.format == f) {
          s.captured[f] = {o.bytes, std::nullopt};
          break;
        }
      }
    }
    return s;
  }

  struct Flag {
    bool stopped = false;
  };
  std::shared_ptr<FakeClipboard> board_;
  std::shared_ptr<Flag> stop_;
};

class FakeAccess : public clipboard::ClipboardAccess {
 public:
  explicit FakeAccess(std::shared_ptr<FakeClipboard> board) : board_(std::move(board)) {}

  bool has(clipboard::ClipboardFormat f) override {
    std::lock_guard lock(board_->mutex);
    for (const auto& o : board_->offers) {
      if (o.format == f) return true;
    }
    return false;
  }

  clipboard::Fetched read(clipboard::ClipboardFormat f) override {
    std::lock_guard lock(board_->mutex);
    if (board_->throw_on_read) throw std::runtime_error("read blew up");
    if (board_->fail_reads) return {{}, clipboard::ClipboardError{*board_->fail_reads}};
    if (board_->marked.count(clipboard::Source::Clipboard)) return {{}, clipboard::ClipboardError{EACCES}};
    for (const auto& o : board_->offers) {
      if (o.format == f) return {o.bytes, std::nullopt};
    }
    return {{}, clipboard::ClipboardError{61}};
  }

  bool marked(clipboard::Source source) override {
    std::lock_guard lock(board_->mutex);
    return board_->marked.count(source) > 0;
  }

  std::optional<clipboard::ClipboardError> write(const std::vector<clipboard::Offer>& offers) override {
    std::lock_guard lock(board_->mutex);
    if (board_->fail_writes) return clipboard::ClipboardError{*board_->fail_writes};
    board_->offers = offers;
    ++board_->changes;
    board_->changed.notify_all();
    return std::nullopt;
  }

  clipboard::WatcherFactory watcher_factory() override {
    auto board = board_;
    return [board] { return std::make_unique<FakeWatcher>(board); };
  }

 private:
  std::shared_ptr<FakeClipboard> board_;
};

}  // namespace clipboard_test
