#include "plugins/clipboard/snapshots.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>
#include <utility>

#include "plugins/clipboard/formats.h"
#include "plugins/clipboard/plain_text.h"
#include "shell/core/log.h"

namespace clipboard {

namespace {
// Held in order of their numbers.
template <typename Held>
auto by_seq(Held& held, std::uint64_t seq) {
  return std::lower_bound(held.begin(), held.end(), seq, [](const auto& s, std::uint64_t n) { return s->seq < n; });
}
}  // namespace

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

void give_rich_copy_its_text(Snapshot& snapshot) {
  if (snapshot.offers(ClipboardFormat::Text)) return;
  auto read = [&](ClipboardFormat f) -> const std::string* {
    auto it = snapshot.captured.find(f);
    return it != snapshot.captured.end() && it->second.ok() ? &it->second.bytes : nullptr;
  };
  std::optional<std::string> text;
  if (const std::string* html = read(ClipboardFormat::Html))
    if (auto utf8 = html_to_utf8(*html))
      if (auto document = html_from_clipboard(*utf8)) text = plain_text_of_html(*document);
  if (const std::string* rtf = read(ClipboardFormat::Rtf); rtf && !text) text = plain_text_of_rtf(*rtf);
  if (!text) return;
  snapshot.offered.insert(ClipboardFormat::Text);
  snapshot.captured[ClipboardFormat::Text] = {std::move(*text), std::nullopt};
}

SnapshotLimits default_snapshot_limits() {
  return {CLIPBOARD_HELD_CHANGES, static_cast<std::size_t>(CLIPBOARD_HELD_MIB) << 20};
}

namespace {
// Acknowledgements may make up this much of the journal beyond the held
// changes before it is written anew.
constexpr std::size_t kJournalSlack = 16u << 20;
}  // namespace

void SnapshotQueue::journal_rewrite_locked() {
  // The files an earlier run left hold only changes the history has now.
  const bool restored_gone = held_.empty() || held_.front()->seq > restored_through_;
  const auto now = std::chrono::steady_clock::now();
  if (journal_failed_ && now - journal_tried_ < limits_.journal_retry) {
    if (restored_gone) journal_->forget_taken_up();
    return;
  }
  journal_tried_ = now;
  std::vector<std::shared_ptr<const Snapshot>> held(held_.begin(), held_.end());
  const bool ok = journal_->rewrite(held);
  if (!ok && !journal_failed_) {
    shell::log_warn("mor_clipboard::journal",
                    "the held clipboard changes cannot be written to disk (data and cache folders); they are kept in "
                    "memory only until it works again");
  } else if (ok && journal_failed_) {
    shell::log_info("mor_clipboard::journal", "the held clipboard changes are written to disk again");
  }
  journal_failed_ = !ok;
  if (!ok && restored_gone) journal_->forget_taken_up();
}

void SnapshotQueue::keep_on_disk(std::unique_ptr<ChangeJournal> journal, std::vector<Snapshot> restored) {
  std::lock_guard lock(mutex_);
  for (Snapshot& s : restored) {
    s.seq = ++last_seq_;
    bytes_ += s.bytes();
    held_.push_back(std::make_shared<const Snapshot>(std::move(s)));
  }
  restored_through_ = last_seq_;
  journal_ = std::move(journal);
  // Written anew under this run's numbers.
  if (journal_) journal_rewrite_locked();
}

bool SnapshotQueue::restored(std::uint64_t seq) const {
  std::lock_guard lock(mutex_);
  return seq <= restored_through_;
}

bool SnapshotQueue::memory_only() {
  std::lock_guard lock(mutex_);
  if (journal_ && journal_failed_) journal_rewrite_locked();
  return journal_ && journal_failed_;
}

std::uint64_t SnapshotQueue::push(Snapshot&& snapshot) {
  std::lock_guard lock(mutex_);
  snapshot.seq = ++last_seq_;
  bytes_ += snapshot.bytes();
  held_.push_back(std::make_shared<const Snapshot>(std::move(snapshot)));
  // On disk before anyone hears of it: a kill from here on keeps it.
  if (journal_ && (journal_failed_ || !journal_->append(*held_.back()))) journal_rewrite_locked();
  std::uint64_t let_go = 0;
  for (auto it = held_.begin(); std::next(it) != held_.end() && (held_.size() > limits_.entries || bytes_ > limits_.bytes);) {
    if (pinned_.count((*it)->seq)) {
      ++it;
      continue;
    }
    bytes_ -= (*it)->bytes();
    if (journal_ && !journal_failed_) journal_->ack((*it)->seq);
    it = held_.erase(it);
    ++let_go;
  }
  if (let_go > 0) {
    dropped_ += let_go;
    shell::log_warn("mor_clipboard::listener",
                    std::to_string(let_go) + " clipboard change(s) were let go before the history stored them (" +
                        std::to_string(dropped_) + " so far; " + std::to_string(held_.size()) + " held, " +
                        std::to_string(bytes_) + " bytes)");
  }
  return last_seq_;
}

std::shared_ptr<const Snapshot> SnapshotQueue::find(std::uint64_t seq) const {
  std::lock_guard lock(mutex_);
  auto it = by_seq(held_, seq);
  return it != held_.end() && (*it)->seq == seq ? *it : nullptr;
}

void SnapshotQueue::pin(std::uint64_t seq) {
  std::lock_guard lock(mutex_);
  auto it = by_seq(held_, seq);
  if (it != held_.end() && (*it)->seq == seq) pinned_.insert(seq);
}

void SnapshotQueue::unpin(std::uint64_t seq) {
  std::lock_guard lock(mutex_);
  pinned_.erase(seq);
}

bool SnapshotQueue::let_go_locked(std::uint64_t seq) {
  pinned_.erase(seq);
  auto it = by_seq(held_, seq);
  if (it == held_.end() || (*it)->seq != seq) return false;
  bytes_ -= (*it)->bytes();
  held_.erase(it);
  return true;
}

void SnapshotQueue::journal_acks_locked(const std::vector<std::uint64_t>& seqs) {
  if (!journal_) return;
  if (held_.empty() && !journal_failed_) {
    journal_->clear();
  } else if (journal_failed_ || !journal_->ack_all(seqs) || journal_->size() > bytes_ + kJournalSlack) {
    journal_rewrite_locked();
  }
}

bool SnapshotQueue::ack(std::uint64_t seq) {
  std::lock_guard lock(mutex_);
  if (!let_go_locked(seq)) return false;
  journal_acks_locked({seq});
  return true;
}

std::size_t SnapshotQueue::ack_all(const std::vector<std::uint64_t>& seqs) {
  std::lock_guard lock(mutex_);
  std::vector<std::uint64_t> gone;
  gone.reserve(seqs.size());
  for (std::uint64_t seq : seqs)
    if (let_go_locked(seq)) gone.push_back(seq);
  if (!gone.empty()) journal_acks_locked(gone);
  return gone.size();
}

std::vector<HeldChange> SnapshotQueue::waiting() const {
  std::lock_guard lock(mutex_);
  std::vector<HeldChange> out;
  out.reserve(held_.size());
  for (const auto& s : held_) out.push_back({s->seq, s->notified_ms});
  return out;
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
