#pragma once
// The changes the listener has read, kept until a page has written them to
// the history (or chosen to drop them), whatever happens to the page.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "plugins/clipboard/clipboard_access.h"
#include "plugins/clipboard/journal.h"

namespace clipboard {

// What a change's snapshot reads of what the owner offers, following the
// history's reading rules: a file list alone; an image only when no text
// comes with it (PNG before a bitmap); else HTML, rich text and text.
std::vector<ClipboardFormat> formats_to_capture(const std::set<ClipboardFormat>& offered);

// A copy of HTML or rich text that came without plain text gets the text of
// its own markup (HTML first), as if the owner had offered it: the history
// keeps every copy with its text, and this one would otherwise be lost.
void give_rich_copy_its_text(Snapshot& snapshot);

// The bounds come from the build (clipboard_held_changes and
// clipboard_held_mib). The count bound is loose: a page that reloads or
// falls behind in a burst owes hundreds of short copies, each costing
// little; the bytes bound is the one that protects memory.
struct SnapshotLimits {
  std::size_t entries;
  std::size_t bytes;
  // While no folder takes the journal, it is tried again this often, at the
  // next change, acknowledgement or look at the held list: each try writes
  // every held change.
  std::chrono::milliseconds journal_retry = std::chrono::seconds(5);
};
SnapshotLimits default_snapshot_limits();

// A change still owed to the history: its number and when it was noticed.
struct HeldChange {
  std::uint64_t seq;
  double time_ms;  // wall clock
};

// Snapshots in arrival order, bounded in count and bytes. Each stays until
// it is acknowledged; past a bound the oldest go first, counted and logged,
// since each is a copy that never reaches the history. The newest is always
// kept, however large, and so is a change a page holds only the start of.
class SnapshotQueue {
 public:
  explicit SnapshotQueue(SnapshotLimits limits = default_snapshot_limits()) : limits_(limits) {}

  // Keeps every held change in `journal` from here on too, after taking up
  // `restored` (an earlier run's changes, oldest first) with their own times.
  void keep_on_disk(std::unique_ptr<ChangeJournal> journal, std::vector<Snapshot> restored);
  // Whether change `seq` was taken up from an earlier run.
  bool restored(std::uint64_t seq) const;
  // True while the held changes are in memory only: the journal cannot be
  // written. Tries it again first when the last try is old enough.
  bool memory_only();

  // Numbers the snapshot (1, 2, …) and keeps it; answers its number.
  std::uint64_t push(Snapshot&& snapshot);
  // Change `seq` when still held, else null.
  std::shared_ptr<const Snapshot> find(std::uint64_t seq) const;
  // A page has read change `seq` by its start and holds no copy of the rest:
  // the bounds pass it over until a call names the whole (unpin) or it is
  // acknowledged. What this keeps past the bounds is what the page used to
  // hold itself between a read and its insert: one batch at most.
  void pin(std::uint64_t seq);
  void unpin(std::uint64_t seq);
  // The page has written change `seq` (or dropped it on purpose): let it go.
  // False when it was not held.
  bool ack(std::uint64_t seq);
  // The same for many changes at once, with one journal write for all of
  // them; answers how many were held.
  std::size_t ack_all(const std::vector<std::uint64_t>& seqs);
  // Every change still held, oldest first.
  std::vector<HeldChange> waiting() const;
  std::uint64_t newest() const;
  std::uint64_t dropped() const;
  std::size_t held() const;
  std::size_t held_bytes() const;

 private:
  SnapshotLimits limits_;
  mutable std::mutex mutex_;
  std::deque<std::shared_ptr<const Snapshot>> held_;
  std::size_t bytes_ = 0;
  std::uint64_t last_seq_ = 0;
  std::uint64_t dropped_ = 0;
  std::set<std::uint64_t> pinned_;
  std::unique_ptr<ChangeJournal> journal_;
  std::uint64_t restored_through_ = 0;  // the restored changes are numbered first
  bool journal_failed_ = false;
  std::chrono::steady_clock::time_point journal_tried_{};

  void journal_rewrite_locked();
  bool let_go_locked(std::uint64_t seq);
  void journal_acks_locked(const std::vector<std::uint64_t>& seqs);
};

}  // namespace clipboard
