#pragma once
// The changes the listener has read, kept until the page has read them.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "plugins/clipboard/clipboard_access.h"

namespace clipboard {

// What a change's snapshot reads of what the owner offers, following the
// history's reading rules: a file list alone; an image only when no text
// comes with it (PNG before a bitmap); else HTML, rich text and text.
std::vector<ClipboardFormat> formats_to_capture(const std::set<ClipboardFormat>& offered);

// The count bound is loose: a page busy rendering falls hundreds of short
// copies behind in a burst, and each costs little; the bytes bound is the
// one that protects memory.
struct SnapshotLimits {
  std::size_t entries = 4096;
  std::size_t bytes = 128u << 20;
};

// Snapshots in arrival order, bounded in count and bytes. The newest is
// always kept, however large. A snapshot let go before any read of it is
// counted and logged: under a flood that is a lost copy.
class SnapshotQueue {
 public:
  explicit SnapshotQueue(SnapshotLimits limits = {}) : limits_(limits) {}

  // Numbers the snapshot (1, 2, …) and keeps it; answers its number. `read`:
  // the page has what it needs of it already, so letting it go loses nothing.
  std::uint64_t push(Snapshot&& snapshot, bool read = false);
  // Change `seq` when still held, else null. The page reads changes in
  // order, so snapshots before it that were read are let go, wherever they
  // stand (one skipped change must not hold back the ones after it).
  std::shared_ptr<const Snapshot> find(std::uint64_t seq);
  std::uint64_t newest() const;
  std::uint64_t dropped() const;
  std::size_t held() const;
  std::size_t held_bytes() const;

 private:
  struct Held {
    std::shared_ptr<const Snapshot> snapshot;
    bool read = false;
  };
  void release_front();

  SnapshotLimits limits_;
  mutable std::mutex mutex_;
  std::deque<Held> held_;
  std::size_t bytes_ = 0;
  std::uint64_t last_seq_ = 0;
  std::uint64_t dropped_ = 0;
};

}  // namespace clipboard
