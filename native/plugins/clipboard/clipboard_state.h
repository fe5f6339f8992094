#pragma once
// The plugin's managed state and its two locks.
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "plugins/clipboard/clipboard_access.h"
#include "plugins/clipboard/snapshots.h"
#include "shell/core/held_texts.h"
#include "shell/core/log.h"

namespace clipboard {

// The front end and its log readers know this text; keep it word for word.
inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";

// A mutex over a value, poisoned when a holder fails (throws) while holding
// it. The next taker is refused once with kPoisonedLock, so the failure is
// seen, and the lock is usable again after that: the clipboard connection a
// failed command leaves behind still works, and a clipboard that stayed off
// until the next start would cost the user every later copy.
template <class T>
class PoisonableLock {
 public:
  explicit PoisonableLock(T value) : value_(std::move(value)) {}

  // Runs `fn(value)` under the lock. nullopt (fn not run) when poisoned.
  template <class F>
  auto with(F&& fn) -> std::optional<std::conditional_t<std::is_void_v<std::invoke_result_t<F, T&>>, bool,
                                                        std::invoke_result_t<F, T&>>> {
    std::lock_guard lock(mutex_);
    if (recovered()) return std::nullopt;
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

  // True, once, when a holder failed since the last taker: the refusal that
  // `with` gives, for a command that answers before it needs the lock.
  bool take_poison() {
    std::lock_guard lock(mutex_);
    return recovered();
  }

 private:
  bool recovered() {
    if (!poisoned_) return false;
    poisoned_ = false;
    shell::log_warn("mor-clipboard", "a command failed while holding the clipboard lock; it is usable again");
    return true;
  }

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
  // The last few long texts read by their start, as read_text made them: a
  // call that names one gets it without its megabyte made again on the main
  // thread (some 3 ms a megabyte, load 3).
  struct LongTexts {
    std::mutex mutex;
    shell::RecentTexts<std::uint64_t> texts;  // by change
  };
  std::shared_ptr<LongTexts> long_texts = std::make_shared<LongTexts>();
  // The picture the last image write put, told by its PNG bytes, and the file
  // it came from: read back, it is that file again, so a paste from the
  // history stays one entry whatever the file's depth or the rule that named it.
  struct WrittenImage {
    std::uint64_t png_hash = 0;
    std::size_t png_size = 0;
    std::string file;
    std::uint32_t width = 0, height = 0;
  };
  struct LastWrittenImage {
    std::mutex mutex;
    std::optional<WrittenImage> image;
  };
  std::shared_ptr<LastWrittenImage> written_image = std::make_shared<LastWrittenImage>();
};

std::shared_ptr<ClipboardState> new_clipboard_state(std::unique_ptr<ClipboardAccess> access);

}  // namespace clipboard
