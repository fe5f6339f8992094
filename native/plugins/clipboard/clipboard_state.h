#pragma once
// The plugin's managed state and its two locks.
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "plugins/clipboard/clipboard_access.h"
#include "plugins/clipboard/snapshots.h"

namespace clipboard {

inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";

// A mutex over a value that stays unusable once a holder failed (threw)
// while holding it: the value may be half-changed.
template <class T>
class PoisonableLock {
 public:
  explicit PoisonableLock(T value) : value_(std::move(value)) {}

  // Runs `fn(value)` under the lock. nullopt (fn not run) when poisoned.
  template <class F>
  auto with(F&& fn) -> std::optional<std::conditional_t<std::is_void_v<std::invoke_result_t<F, T&>>, bool,
                                                        std::invoke_result_t<F, T&>>> {
    std::lock_guard lock(mutex_);
    if (poisoned_) return std::nullopt;
    try {
      if constexpr (std::is_void_v<std::invoke_result_t<F, T&>>) {
        fn(value_);
        return true;
      } else {
        return fn(value_);
      }
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

  bool poisoned() const {
    std::lock_guard lock(mutex_);
    return poisoned_;
  }

 private:
  mutable std::mutex mutex_;
  bool poisoned_ = false;
  T value_;
};

struct ClipboardState {
  // The only way to the system clipboard.
  std::shared_ptr<PoisonableLock<std::unique_ptr<ClipboardAccess>>> clipboard;
  // Stop handle of the running listener; empty when none was started.
  std::shared_ptr<PoisonableLock<std::optional<WatcherStop>>> listener_stop;
  // Taken from the access at creation so the listener never needs its lock.
  WatcherFactory watchers;
  // What each announced change held; the page's reads of a change come here.
  std::shared_ptr<SnapshotQueue> snapshots;
};

std::shared_ptr<ClipboardState> new_clipboard_state(std::unique_ptr<ClipboardAccess> access);

}  // namespace clipboard
