// The held changes on disk: what a later start takes up of them.
#include "plugins/clipboard/journal.h"
#include "plugins/clipboard/snapshots.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

TEST(Journal, KeepsTheChangesNeverAcknowledgedAndDropsATornEnd) {
  using clipboard::encode_ack;
  using clipboard::encode_change;
  const std::string one = encode_change(change(1, "one", 10)), two = encode_change(change(2, std::string("two\0x", 5), 20)),
                    three = encode_change(change(3, "three", 30));
  struct Case {
    const char* name;
    std::string data;
    std::vector<std::string> kept;
  } cases[] = {
      {"nothing", "", {}},
      {"changes in order", one + two + three, {"one", "two", "three"}},
      {"an acknowledged change goes", one + two + encode_ack(1) + three, {"two", "three"}},
      {"an ack of a number never held is harmless", one + encode_ack(9), {"one"}},
      {"a record cut short ends it", one + two + three.substr(0, three.size() - 1), {"one", "two"}},
      {"a header cut short ends it", one + three.substr(0, 4), {"one"}},
      {"an unknown record ends it", one + "Zxxxxxxxx" + two, {"one"}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(clipboard::decode_journal(c.data)), c.kept) << c.name;

  auto back = clipboard::decode_journal(two);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].seq, 2u);
  EXPECT_EQ(back[0].notified_ms, 20);
  EXPECT_EQ(back[0].offered, (std::set<F>{F::Text, F::Html, F::Png}));
  EXPECT_EQ(back[0].captured.at(F::Text).bytes, std::string("two\0x", 5));
  ASSERT_TRUE(back[0].captured.at(F::Png).error);
  EXPECT_EQ(back[0].captured.at(F::Png).error->code, 61);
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
  std::unique_ptr<SnapshotQueue> start(std::uint64_t* restored = nullptr) {
    std::vector<Snapshot> found;
    auto journal = ChangeJournal::open({root / "data", root / "cache"}, found);
    auto q = std::make_unique<SnapshotQueue>(clipboard::SnapshotLimits{100, 1 << 20});
    q->keep_on_disk(std::move(journal), std::move(found));
    if (restored) *restored = q->take_restored();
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
  EXPECT_EQ(q->take_restored(), 0u);  // told once
  EXPECT_EQ(held_texts(*q), (std::vector<std::string>{"copy 1", "copy 3", "copy 4"}));
  std::vector<double> times;
  for (const auto& h : q->waiting()) times.push_back(h.time_ms);
  EXPECT_EQ(times, (std::vector<double>{1000, 3000, 4000}));
  // Under this run's numbers, and a later copy after them.
  q->push(change(0, "copy 5", 5000));
  for (const auto& h : q->waiting()) q->ack(h.seq);
  EXPECT_EQ(fs::file_size(root / "data" / clipboard::kJournalFileName), 0u);  // emptied once nothing is held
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
  EXPECT_EQ(fs::file_size(root / "data" / clipboard::kJournalFileName), 0u);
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
