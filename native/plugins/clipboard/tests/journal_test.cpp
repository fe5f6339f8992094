// The held changes on disk: what a later start takes up of them.
#include "plugins/clipboard/format_table.h"
#include "plugins/clipboard/journal.h"
#include "plugins/clipboard/snapshots.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iterator>
#include <thread>

#include <filesystem>
#include <fstream>

namespace {

using clipboard::ChangeJournal;
using clipboard::Snapshot;
using clipboard::SnapshotQueue;
using F = clipboard::ClipboardFormat;
namespace fs = std::filesystem;

Snapshot change(std::uint64_t seq, const std::string& text, double time_ms) {
  Snapshot s;
  s.seq = seq;
  s.offered = {F::Text, F::Html, F::Png};
  s.captured[F::Text] = {text, std::nullopt};
  s.captured[F::Png] = {"", clipboard::ClipboardError{61}};  // a read that failed stays failed
  s.notified_ms = time_ms;
  return s;
}

// The texts up to a NUL, which one change holds to show bytes are kept whole.
std::vector<std::string> texts(const std::vector<Snapshot>& list) {
  std::vector<std::string> out;
  for (const auto& s : list) out.push_back(s.captured.at(F::Text).bytes.c_str());
  return out;
}

// A record of `kind` with `body`, as any build writes one.
std::string record(char kind, const std::string& body) {
  std::string out(1, kind);
  const std::uint64_t n = body.size();
  out.append(reinterpret_cast<const char*>(&n), 8);
  return out + body;
}

// A change with one format saved under journal number `number`, holding "ab".
std::string change_with_number(std::uint64_t seq, std::uint8_t number) {
  std::string body;
  const double time = 1.5;
  const std::uint32_t offered = 1u << number, count = 1;
  const std::int32_t no_error = -1;
  const std::uint64_t length = 2;
  body.append(reinterpret_cast<const char*>(&seq), 8).append(reinterpret_cast<const char*>(&time), 8);
  body.append(reinterpret_cast<const char*>(&offered), 4).append(reinterpret_cast<const char*>(&count), 4);
  body.append(1, static_cast<char>(number)).append(reinterpret_cast<const char*>(&no_error), 4);
  body.append(reinterpret_cast<const char*>(&length), 8).append("ab");
  return record('C', body);
}

TEST(Journal, KeepsTheChangesNeverAcknowledgedPassesOverWhatItDoesNotKnowAndSaysWhenItCouldNotReadAll) {
  using clipboard::encode_ack;
  using clipboard::encode_change;
  const std::string one = encode_change(change(1, "one", 10)), two = encode_change(change(2, std::string("two\0x", 5), 20)),
                    three = encode_change(change(3, "three", 30));
  std::string unknown_format_too = encode_change(change(4, "four", 40));
  {
    // The same change with a fourth format under a number no build gave yet.
    std::string extra;
    extra.append(1, '\x09').append("\xff\xff\xff\xff", 4);
    const std::uint64_t n = 3;
    extra.append(reinterpret_cast<const char*>(&n), 8).append("???");
    std::string body = unknown_format_too.substr(9) + extra;
    std::uint32_t count = 0;
    std::memcpy(&count, body.data() + 20, 4);
    ++count;
    std::memcpy(body.data() + 20, &count, 4);
    unknown_format_too = record('C', body);
  }
  const std::string later_version = record('V', std::string("\x07\x00\x00\x00", 4));
  struct Case {
    const char* name;
    std::string data;
    std::vector<std::string> kept;
    bool whole;
  } cases[] = {
      {"nothing", "", {}, true},
      {"changes in order", one + two + three, {"one", "two", "three"}, true},
      {"an acknowledged change goes", one + two + encode_ack(1) + three, {"two", "three"}, true},
      {"an ack of a number never held is harmless", one + encode_ack(9), {"one"}, true},
      {"a record cut short ends it", one + two + three.substr(0, three.size() - 1), {"one", "two"}, false},
      {"a header cut short ends it", one + three.substr(0, 4), {"one"}, false},
      {"a record of an unknown kind is passed over", one + record('Z', "xyz") + two + three, {"one", "two", "three"}, true},
      {"a change of a format no build knows is passed over", one + change_with_number(7, 9) + two + three,
       {"one", "two", "three"}, true},
      {"a format no build knows is left out of its change", one + unknown_format_too, {"one", "four"}, true},
      {"a version record, of this version or a later one", clipboard::encode_version() + one + later_version + two,
       {"one", "two"}, true},
      {"a change whose body is not one is passed over", one + record('C', "short") + two, {"one", "two"}, false},
  };
  for (const auto& c : cases) {
    const auto read = clipboard::decode_journal(c.data);
    EXPECT_EQ(texts(read.changes), c.kept) << c.name;
    EXPECT_EQ(read.whole, c.whole) << c.name;
  }

  auto back = clipboard::decode_journal(two).changes;
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].seq, 2u);
  EXPECT_EQ(back[0].notified_ms, 20);
  EXPECT_EQ(back[0].offered, (std::set<F>{F::Text, F::Html, F::Png}));
  EXPECT_EQ(back[0].captured.at(F::Text).bytes, std::string("two\0x", 5));
  ASSERT_TRUE(back[0].captured.at(F::Png).error);
  EXPECT_EQ(back[0].captured.at(F::Png).error->code, 61);
}

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

// Each format's record as this build writes it: a journal left by an older
// build must read the same, so these bytes never change.
TEST(Journal, WritesEachFormatAsItAlwaysHas) {
  const struct {
    F format;
    const char* bytes;
  } saved[] = {
      {F::Text, "4327000000000000000700000000000000000000000000f83f010000000100000000ffffffff02000000000000006162"},
      {F::Rtf, "4327000000000000000700000000000000000000000000f83f020000000100000001ffffffff02000000000000006162"},
      {F::Html, "4327000000000000000700000000000000000000000000f83f040000000100000002ffffffff02000000000000006162"},
      {F::Png, "4327000000000000000700000000000000000000000000f83f080000000100000003ffffffff02000000000000006162"},
      {F::Bitmap, "4327000000000000000700000000000000000000000000f83f100000000100000004ffffffff02000000000000006162"},
      {F::Files, "4327000000000000000700000000000000000000000000f83f200000000100000005ffffffff02000000000000006162"},
  };
  static_assert(std::size(saved) == std::size(clipboard::kFormatTable), "a saved record for every format");
  for (const auto& c : saved) {
    Snapshot s;
    s.seq = 7;
    s.notified_ms = 1.5;
    s.offered = {c.format};
    s.captured[c.format] = {"ab", std::nullopt};
    EXPECT_EQ(hex(clipboard::encode_change(s)), c.bytes) << clipboard::format_entry(c.format).journal_number;
    const auto back = clipboard::decode_journal(clipboard::encode_change(s)).changes;
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].offered, std::set<F>{c.format});
    EXPECT_EQ(back[0].captured.at(c.format).bytes, "ab");
  }
  EXPECT_EQ(hex(clipboard::encode_ack(7)), "4108000000000000000700000000000000");
  EXPECT_EQ(hex(clipboard::encode_version()), "56040000000000000001000000");
}

class JournalFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("journal-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "data");
    fs::create_directories(root / "cache");
  }
  void TearDown() override { fs::remove_all(root); }
  // A run of the program: the queue as the plugin sets it up.
  std::unique_ptr<SnapshotQueue> start(std::uint64_t* restored = nullptr,
                                       std::chrono::milliseconds retry = std::chrono::seconds(5)) {
    std::vector<Snapshot> found;
    auto journal = ChangeJournal::open({root / "data", root / "cache"}, found);
    auto q = std::make_unique<SnapshotQueue>(clipboard::SnapshotLimits{100, 1 << 20, retry});
    q->keep_on_disk(std::move(journal), std::move(found));
    if (restored) {
      *restored = 0;
      for (const auto& h : q->waiting()) *restored += q->restored(h.seq);
    }
    return q;
  }
  std::vector<std::string> held_texts(SnapshotQueue& q) {
    std::vector<std::string> out;
    for (const auto& h : q.waiting()) out.push_back(q.find(h.seq)->captured.at(F::Text).bytes);
    return out;
  }
  fs::path root;
};

// A run that ends with copies waiting (a kill, a crash, a quit) leaves them
// to the next, in order and with their own times; one acknowledged is not
// taken up again.
TEST_F(JournalFolders, ANextRunTakesUpWhatWasWaitingOnceInOrder) {
  {
    auto q = start();
    for (int i = 1; i <= 4; ++i) q->push(change(0, "copy " + std::to_string(i), 1000.0 * i));
    ASSERT_TRUE(q->ack(2));
  }
  std::uint64_t restored = 0;
  auto q = start(&restored);
  EXPECT_EQ(restored, 3u);
  EXPECT_EQ(held_texts(*q), (std::vector<std::string>{"copy 1", "copy 3", "copy 4"}));
  std::vector<double> times;
  for (const auto& h : q->waiting()) times.push_back(h.time_ms);
  EXPECT_EQ(times, (std::vector<double>{1000, 3000, 4000}));
  // Under this run's numbers, and a later copy after them, which is this run's own.
  EXPECT_FALSE(q->restored(q->push(change(0, "copy 5", 5000))));
  for (const auto& h : q->waiting()) q->ack(h.seq);
  EXPECT_EQ(fs::file_size(root / "data" / clipboard::kJournalFileName), clipboard::encode_version().size());  // emptied once nothing is held
  q.reset();
  EXPECT_EQ(start(&restored)->held(), 0u);
  EXPECT_EQ(restored, 0u);
}

// A window of rows acknowledged in one call is written to the journal as
// one: the next run takes up only the changes outside it.
TEST_F(JournalFolders, AWindowAcknowledgedAtOnceIsNotTakenUpAgain) {
  {
    auto q = start();
    for (int i = 1; i <= 5; ++i) q->push(change(0, "copy " + std::to_string(i), 1000.0 * i));
    EXPECT_EQ(q->ack_all({1, 2, 4}), 3u);
  }
  auto q = start();
  EXPECT_EQ(held_texts(*q), (std::vector<std::string>{"copy 3", "copy 5"}));
  EXPECT_EQ(q->ack_all({1, 2}), 2u);  // this run's numbers
  EXPECT_EQ(fs::file_size(root / "data" / clipboard::kJournalFileName), clipboard::encode_version().size());
}

// A data folder that cannot be written sends the journal to the cache
// folder; the next run finds it there. (A file in the folder's place stands
// for any folder that refuses writes, for root too.)
TEST_F(JournalFolders, FallsBackToTheNextFolder) {
  fs::remove(root / "data");
  std::ofstream(root / "data") << "not a folder";
  {
    auto q = start();
    q->push(change(0, "while read-only", 1));
    EXPECT_TRUE(fs::exists(root / "cache" / clipboard::kJournalFileName));
  }
  fs::remove(root / "data");
  fs::create_directories(root / "data");
  auto q = start();
  EXPECT_EQ(held_texts(*q), (std::vector<std::string>{"while read-only"}));
  // Written in the data folder again, and only there: nothing is taken up twice.
  EXPECT_TRUE(fs::exists(root / "data" / clipboard::kJournalFileName));
  EXPECT_FALSE(fs::exists(root / "cache" / clipboard::kJournalFileName));
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> kept_aside(const fs::path& folder) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(std::string(clipboard::kJournalFileName) + ".unread-", 0) == 0)
      out.push_back(e.path());
  return out;
}

// A journal that could not be read whole is never written over: it is kept
// beside the new one (the few newest such), and what could be read goes on.
TEST_F(JournalFolders, AJournalNotReadWholeIsKeptAsideAndWhatWasReadTakenUp) {
  const std::string three = clipboard::encode_change(change(3, "three", 30));
  const std::string damaged = clipboard::encode_change(change(1, "one", 10)) +
                              clipboard::encode_change(change(2, "two", 20)) + three.substr(0, three.size() - 1);
  for (int round = 1; round <= 4; ++round) {
    std::ofstream(root / "data" / clipboard::kJournalFileName, std::ios::binary) << damaged;
    auto q = start();
    EXPECT_EQ(held_texts(*q), (std::vector<std::string>{"one", "two"}));
    const auto aside = kept_aside(root / "data");
    ASSERT_EQ(aside.size(), static_cast<std::size_t>(std::min(round, 3))) << round;
    for (const auto& file : aside) EXPECT_EQ(read_file(file), damaged);
    for (const auto& h : q->waiting()) q->ack(h.seq);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a name of its own each round
  }
}

// Files of this process may grow to `bytes` at most: a full disk, for root too.
class FileSizeBound {
 public:
  explicit FileSizeBound(rlim_t bytes) {
    previous_signal_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit bound = previous_;
    bound.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &bound);
  }
  ~FileSizeBound() { lift(); }
  void lift() {
    if (lifted_) return;
    lifted_ = true;
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_signal_);
  }

 private:
  rlimit previous_{};
  void (*previous_signal_)(int) = SIG_DFL;
  bool lifted_ = false;
};

// A start that cannot write the journal (a full disk) keeps trying, and
// says so while it cannot; the earlier run's file goes once its changes are
// in the history, so that no later start takes them up again.
TEST_F(JournalFolders, AJournalThatCannotBeWrittenAtStartIsTriedAgainAndTheOldFileGoesOnceItsChangesAreIn) {
  const auto file = root / "data" / clipboard::kJournalFileName;
  {
    auto q = start();
    q->push(change(0, "copy 1", 1000));
    q->push(change(0, "copy 2", 2000));
  }
  const std::string left = read_file(file);
  FileSizeBound full(16);
  const auto retry = std::chrono::milliseconds(30);
  auto q = start(nullptr, retry);
  EXPECT_TRUE(q->memory_only());
  EXPECT_EQ(held_texts(*q), (std::vector<std::string>{"copy 1", "copy 2"}));
  q->push(change(0, "copy 3", 3000));
  EXPECT_TRUE(q->memory_only());
  ASSERT_TRUE(q->ack(1));
  EXPECT_EQ(read_file(file), left);  // still holds copy 2, which is not in yet
  ASSERT_TRUE(q->ack(2));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(fs::exists(root / "cache" / clipboard::kJournalFileName));
  full.lift();
  std::this_thread::sleep_for(retry * 2);
  EXPECT_FALSE(q->memory_only());
  q.reset();
  auto next = start();
  EXPECT_EQ(held_texts(*next), (std::vector<std::string>{"copy 3"}));
}

// Past the held bound the oldest go for good, on disk too.
TEST_F(JournalFolders, ChangesLetGoPastTheBoundAreNotTakenUpAgain) {
  {
    std::vector<Snapshot> found;
    SnapshotQueue q(clipboard::SnapshotLimits{2, 1 << 20});
    q.keep_on_disk(ChangeJournal::open({root / "data"}, found), {});
    for (int i = 1; i <= 4; ++i) q.push(change(0, "copy " + std::to_string(i), i));
  }
  auto q = start();
  EXPECT_EQ(held_texts(*q), (std::vector<std::string>{"copy 3", "copy 4"}));
}

}  // namespace
