#pragma once
// The held changes on disk, so that a kill, a crash or a quit while copies
// wait loses none that were read: each change is appended once it is read,
// each acknowledgement after it, and the file is emptied (to its version
// record) whenever nothing is held. Written without fsync: what reached the
// kernel survives the process (a kill -9 costs nothing already appended); a
// power cut can cost the last seconds the kernel had not yet written out.
// An exit waits a little for the page's acknowledgements on their way; one
// that never came leaves its change to the next start, which looks for its
// row in the history before writing it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/clipboard/clipboard_access.h"

namespace clipboard {

inline constexpr const char* kJournalFileName = "clipboard-held.journal";

// A file's records: the journal's version first, then a change as it was
// read (with its number and time) or the acknowledgement of a number. Each
// record says its kind and its length, and so does each format in a change:
// a reader skips what it does not know.
std::string encode_version();
std::string encode_change(const Snapshot& snapshot);
std::string encode_ack(std::uint64_t seq);

struct JournalRead {
  // The changes never acknowledged, in order, with their own numbers and times.
  std::vector<Snapshot> changes;
  // False when a record was cut short (the process ended inside a write) or
  // is not what its kind says: what follows a cut is lost, the rest is read.
  bool whole = true;
};
JournalRead decode_journal(std::string_view data);

class ChangeJournal {
 public:
  // Reads what the journals in `folders` hold (an earlier run's changes, in
  // the order they were noticed); the first `rewrite` writes them anew in the
  // first folder that takes the file, the next ones being the fall-backs.
  // A journal that could not be read whole is renamed aside first, so that
  // no write ever replaces what was not read.
  static std::unique_ptr<ChangeJournal> open(std::vector<std::filesystem::path> folders,
                                             std::vector<Snapshot>& restored);
  ~ChangeJournal();
  ChangeJournal(const ChangeJournal&) = delete;
  ChangeJournal& operator=(const ChangeJournal&) = delete;

  // False when the record could not be written; the caller then rewrites.
  bool append(const Snapshot& snapshot);
  bool ack(std::uint64_t seq) { return ack_all({seq}); }
  // One write for all of them.
  bool ack_all(const std::vector<std::uint64_t>& seqs);
  // Writes the file anew with `held` alone, in the first folder that takes
  // it: after a start, once acks make up most of it, or when a folder
  // stopped taking writes (full, read-only). False when none does.
  bool rewrite(const std::vector<std::shared_ptr<const Snapshot>>& held);
  // Nothing is held: the file is emptied.
  void clear();
  // The changes taken up at the start are in the history: the files they were
  // read from go, though no folder takes a new journal (a full disk still
  // lets a file be removed), so that no later start takes them up again.
  void forget_taken_up();
  std::size_t size() const { return size_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  explicit ChangeJournal(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {}
  bool write_record(const std::string& record);

  std::vector<std::filesystem::path> folders_;
  // The files an earlier run left, until a rewrite replaces them.
  std::vector<std::filesystem::path> taken_up_;
  std::filesystem::path path_;
  int fd_ = -1;
  std::size_t size_ = 0;
};

}  // namespace clipboard
