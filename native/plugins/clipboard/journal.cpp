#include "plugins/clipboard/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <climits>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include "plugins/clipboard/format_table.h"
#include "shell/core/atomic_file.h"
#include "shell/core/log.h"

namespace clipboard {

namespace {

constexpr const char* kLog = "mor_clipboard::journal";
// A record: its kind, the length of its body, the body.
constexpr char kVersion = 'V';
constexpr char kChange = 'C';
constexpr char kAck = 'A';
constexpr std::size_t kHeader = 1 + 8;
// What this build writes. A journal without a version record is of the
// first one, whose records were the same.
constexpr std::uint32_t kJournalVersion = 1;
// An error code of a format read kept with the change; none when it was read.
constexpr std::int32_t kNoError = -1;
// Journals that could not be read whole, kept beside the new one.
constexpr const char* kUnreadMark = ".unread-";
constexpr std::size_t kUnreadKept = 3;

template <class T>
void put(std::string& out, T v) {
  char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  out.append(b, sizeof(T));
}

// Reads a T at `at` when there is room, moving `at` past it.
template <class T>
bool take(std::string_view in, std::size_t& at, T& v) {
  if (in.size() - at < sizeof(T)) return false;
  std::memcpy(&v, in.data() + at, sizeof(T));
  at += sizeof(T);
  return true;
}

std::string record(char kind, const std::string& body) {
  std::string out;
  out.reserve(kHeader + body.size());
  out.push_back(kind);
  put<std::uint64_t>(out, body.size());
  out += body;
  return out;
}

// A change's record, or none when its body is not one. Formats this build
// does not know are passed over; a change left with none of its own is none.
std::optional<Snapshot> decode_change(std::string_view body, bool& whole) {
  Snapshot s;
  std::size_t at = 0;
  std::uint32_t offered = 0, count = 0;
  if (!take(body, at, s.seq) || !take(body, at, s.notified_ms) || !take(body, at, offered) || !take(body, at, count)) {
    whole = false;
    return std::nullopt;
  }
  for (const FormatEntry& e : kFormatTable)
    if (offered & (1u << e.journal_number)) s.offered.insert(e.format);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t number = 0;
    std::int32_t error = 0;
    std::uint64_t length = 0;
    if (!take(body, at, number) || !take(body, at, error) || !take(body, at, length) || body.size() - at < length) {
      whole = false;
      return std::nullopt;
    }
    const auto format = format_of_journal_number(number);
    if (format) {
      Fetched fetched;
      fetched.bytes.assign(body.data() + at, length);
      if (error != kNoError) fetched.error = ClipboardError{error};
      s.captured.emplace(*format, std::move(fetched));
    }
    at += length;
  }
  if (s.offered.empty() && s.captured.empty()) {
    shell::log_warn(kLog, "held clipboard change " + std::to_string(s.seq) +
                              " holds only formats this version does not know; it is not taken up");
    return std::nullopt;
  }
  return s;
}

std::string read_whole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

namespace {

// A change's record as pieces that point into the snapshot: a copy of tens
// of megabytes is written from where it is, never copied first (two copies
// of 60 MB took seconds on a loaded machine, in the listener's thread).
struct ChangePieces {
  std::vector<std::string> heads;  // the record's head, then one per format
  std::vector<std::string_view> pieces;
};

ChangePieces change_pieces(const Snapshot& snapshot) {
  ChangePieces out;
  out.heads.reserve(snapshot.captured.size() + 1);
  std::string meta;
  put<std::uint64_t>(meta, snapshot.seq);
  put<double>(meta, snapshot.notified_ms);
  std::uint32_t offered = 0;
  for (ClipboardFormat f : snapshot.offered) offered |= 1u << format_entry(f).journal_number;
  put<std::uint32_t>(meta, offered);
  put<std::uint32_t>(meta, static_cast<std::uint32_t>(snapshot.captured.size()));
  std::uint64_t body = meta.size();
  for (const auto& [format, fetched] : snapshot.captured) body += 1 + 4 + 8 + fetched.bytes.size();
  std::string& head = out.heads.emplace_back();
  head.push_back(kChange);
  put<std::uint64_t>(head, body);
  head += meta;
  out.pieces.push_back(head);
  for (const auto& [format, fetched] : snapshot.captured) {
    std::string& h = out.heads.emplace_back();
    put<std::uint8_t>(h, format_entry(format).journal_number);
    put<std::int32_t>(h, fetched.error ? fetched.error->code : kNoError);
    put<std::uint64_t>(h, fetched.bytes.size());
    out.pieces.push_back(h);
    out.pieces.push_back(fetched.bytes);
  }
  return out;
}

// Writes every piece, in order; an error text, empty on success.
std::string write_pieces(int fd, std::vector<std::string_view> pieces) {
  std::size_t first = 0;
  while (first < pieces.size()) {
    std::vector<iovec> iov;
    for (std::size_t i = first; i < pieces.size() && iov.size() < IOV_MAX; ++i)
      iov.push_back({const_cast<char*>(pieces[i].data()), pieces[i].size()});
    ssize_t n = ::writev(fd, iov.data(), static_cast<int>(iov.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::strerror(errno);
    }
    auto done = static_cast<std::size_t>(n);
    while (first < pieces.size() && done >= pieces[first].size()) done -= pieces[first++].size();
    if (first < pieces.size()) pieces[first].remove_prefix(done);
  }
  return {};
}

}  // namespace

std::string encode_change(const Snapshot& snapshot) {
  std::string out;
  for (std::string_view piece : change_pieces(snapshot).pieces) out += piece;
  return out;
}

std::string encode_version() {
  std::string body;
  put<std::uint32_t>(body, kJournalVersion);
  return record(kVersion, body);
}

std::string encode_ack(std::uint64_t seq) {
  std::string body;
  put<std::uint64_t>(body, seq);
  return record(kAck, body);
}

JournalRead decode_journal(std::string_view data) {
  JournalRead out;
  std::map<std::uint64_t, Snapshot> open;  // by number, which is their order
  std::size_t at = 0;
  while (at < data.size()) {
    const char kind = data[at];
    std::uint64_t length = 0;
    std::size_t after = at + 1;
    if (!take(data, after, length) || data.size() - after < length) {  // cut short
      out.whole = false;
      break;
    }
    std::string_view body = data.substr(after, length);
    at = after + length;
    if (kind == kChange) {
      if (auto s = decode_change(body, out.whole)) open[s->seq] = std::move(*s);
    } else if (kind == kAck) {
      std::uint64_t seq = 0;
      std::size_t b = 0;
      if (take(body, b, seq)) open.erase(seq);
      else out.whole = false;
    } else if (kind == kVersion) {
      std::uint32_t version = 0;
      std::size_t b = 0;
      if (take(body, b, version) && version > kJournalVersion)
        shell::log_info(kLog, "the journal of held clipboard changes is of a later version (" + std::to_string(version) +
                                  "); the records this version knows are taken up");
    }
    // A record of a kind this version does not know is passed over.
  }
  out.changes.reserve(open.size());
  for (auto& [seq, s] : open) out.changes.push_back(std::move(s));
  return out;
}

namespace {

// Renames a journal that could not be read whole to a name of its own beside
// it, keeping the few newest such files; false when it stays where it is.
bool keep_aside(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  const fs::path aside = file.string() + kUnreadMark + std::to_string(stamp);
  std::error_code ec;
  fs::rename(file, aside, ec);
  if (ec) {
    shell::log_error(kLog, "the journal " + file.string() + " could not be read whole nor kept aside (" + ec.message() +
                               "); it is left as it is and no journal is written there");
    return false;
  }
  shell::log_warn(kLog, "the journal " + file.string() + " could not be read whole; it is kept as " + aside.string() +
                            " and what could be read is taken up");
  std::vector<fs::path> kept;
  const std::string prefix = file.filename().string() + kUnreadMark;
  for (const auto& entry : fs::directory_iterator(file.parent_path(), ec))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) kept.push_back(entry.path());
  // The stamps have the same number of digits for centuries: by name is by age.
  std::sort(kept.begin(), kept.end());
  for (std::size_t i = 0; i + kUnreadKept < kept.size(); ++i) fs::remove(kept[i], ec);
  return true;
}

}  // namespace

std::unique_ptr<ChangeJournal> ChangeJournal::open(std::vector<std::filesystem::path> folders,
                                                   std::vector<Snapshot>& restored) {
  restored.clear();
  std::unique_ptr<ChangeJournal> journal(new ChangeJournal(folders));
  // An earlier run may have written in a fall-back folder: every journal
  // found is read, and their changes put back in the order they were noticed.
  for (const auto& folder : folders) {
    const auto file = folder / kJournalFileName;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    auto found = decode_journal(read_whole(file));
    if (!found.changes.empty())
      shell::log_info(kLog, std::to_string(found.changes.size()) +
                                " clipboard change(s) waiting since the last run in " + file.string());
    if (found.whole) {
      journal->taken_up_.push_back(file);
    } else if (!keep_aside(file)) {
      // Not read whole and not moved: this folder's file is never replaced.
      auto& kept = journal->folders_;
      kept.erase(std::remove(kept.begin(), kept.end(), folder), kept.end());
    }
    std::move(found.changes.begin(), found.changes.end(), std::back_inserter(restored));
  }
  std::stable_sort(restored.begin(), restored.end(),
                   [](const Snapshot& a, const Snapshot& b) { return a.notified_ms < b.notified_ms; });
  return journal;
}

ChangeJournal::~ChangeJournal() {
  if (fd_ >= 0) ::close(fd_);
}

bool ChangeJournal::write_record(const std::string& record) {
  if (fd_ < 0) return false;
  if (!shell::write_all(fd_, record).empty()) {
    // A record written in part would cut off those after it: the caller rewrites the file.
    return false;
  }
  size_ += record.size();
  return true;
}

bool ChangeJournal::append(const Snapshot& snapshot) {
  if (fd_ < 0) return false;
  const ChangePieces record = change_pieces(snapshot);
  if (!write_pieces(fd_, record.pieces).empty()) return false;
  for (std::string_view piece : record.pieces) size_ += piece.size();
  return true;
}

bool ChangeJournal::ack_all(const std::vector<std::uint64_t>& seqs) {
  std::string records;
  records.reserve(seqs.size() * (kHeader + sizeof(std::uint64_t)));
  for (std::uint64_t seq : seqs) records += encode_ack(seq);
  return write_record(records);
}

void ChangeJournal::clear() {
  if (fd_ < 0 || ::ftruncate(fd_, 0) != 0) return;
  size_ = 0;
  write_record(encode_version());
}

void ChangeJournal::forget_taken_up() {
  std::error_code ec;
  for (const auto& file : taken_up_)
    if (file != path_) std::filesystem::remove(file, ec);
  taken_up_.clear();
}

bool ChangeJournal::rewrite(const std::vector<std::shared_ptr<const Snapshot>>& held) {
  std::vector<ChangePieces> records;
  const std::string version = encode_version();
  std::vector<std::string_view> whole{version};
  std::size_t size = version.size();
  records.reserve(held.size());
  for (const auto& s : held) {
    records.push_back(change_pieces(*s));
    for (std::string_view piece : records.back().pieces) {
      whole.push_back(piece);
      size += piece.size();
    }
  }
  for (const auto& folder : folders_) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto file = folder / kJournalFileName;
    if (shell::replace_file(file, [&](int fd) { return write_pieces(fd, whole); })) continue;
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) continue;
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    size_ = size;
    if (file != path_) {
      // The journal of the folder left behind holds the same changes: gone,
      // so that a start does not take them up twice.
      if (!path_.empty()) std::filesystem::remove(path_, ec);
      for (const auto& other : folders_)
        if (other / kJournalFileName != file) std::filesystem::remove(other / kJournalFileName, ec);
      path_ = file;
      shell::log_info(kLog, "held clipboard changes are kept in " + file.string());
    }
    taken_up_.clear();
    return true;
  }
  return false;
}

}  // namespace clipboard
