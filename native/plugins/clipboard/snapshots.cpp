#include "plugins/clipboard/snapshots.h"

#include <string>

#include "shell/core/log.h"

namespace clipboard {

std::vector<ClipboardFormat> formats_to_capture(const std::set<ClipboardFormat>& offered) {
  auto has = [&](ClipboardFormat f) { return offered.count(f) > 0; };
  if (has(ClipboardFormat::Files)) return {ClipboardFormat::Files};
  if (!has(ClipboardFormat::Text)) {
    if (has(ClipboardFormat::Png)) return {ClipboardFormat::Png};
    if (has(ClipboardFormat::Bitmap)) return {ClipboardFormat::Bitmap};
  }
  std::vector<ClipboardFormat> out;
  for (ClipboardFormat f : {ClipboardFormat::Html, ClipboardFormat::Rtf, ClipboardFormat::Text}) {
    if (has(f)) out.push_back(f);
  }
  return out;
}

std::uint64_t SnapshotQueue::push(Snapshot&& snapshot, bool read) {
  std::lock_guard lock(mutex_);
  snapshot.seq = ++last_seq_;
  const std::size_t size = snapshot.bytes();
  held_.push_back({std::make_shared<const Snapshot>(std::move(snapshot)), read});
  bytes_ += size;
  while (held_.size() > 1 && (held_.size() > limits_.entries || bytes_ > limits_.bytes)) {
    if (!held_.front().read) {
      ++dropped_;
      shell::log_warn("mor_clipboard::listener",
                      "clipboard change " + std::to_string(held_.front().snapshot->seq) +
                          " was let go before it was read (" + std::to_string(dropped_) + " so far)");
    }
    release_front();
  }
  return last_seq_;
}

std::shared_ptr<const Snapshot> SnapshotQueue::find(std::uint64_t seq) {
  std::lock_guard lock(mutex_);
  for (auto it = held_.begin(); it != held_.end() && held_.size() > 1 && it->snapshot->seq < seq;) {
    if (!it->read) {
      ++it;
      continue;
    }
    bytes_ -= it->snapshot->bytes();
    it = held_.erase(it);
  }
  for (auto& h : held_) {
    if (h.snapshot->seq != seq) continue;
    h.read = true;
    return h.snapshot;
  }
  return nullptr;
}

void SnapshotQueue::release_front() {
  bytes_ -= held_.front().snapshot->bytes();
  held_.pop_front();
}

std::uint64_t SnapshotQueue::newest() const {
  std::lock_guard lock(mutex_);
  return last_seq_;
}

std::uint64_t SnapshotQueue::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

std::size_t SnapshotQueue::held() const {
  std::lock_guard lock(mutex_);
  return held_.size();
}

std::size_t SnapshotQueue::held_bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

}  // namespace clipboard
