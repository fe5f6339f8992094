// What a change's snapshot reads, and how the queue of snapshots stays bounded.
#include "plugins/clipboard/snapshots.h"
#include "plugins/clipboard/commands.h"

#include <gtest/gtest.h>

namespace {

using clipboard::ClipboardFormat;
using clipboard::Snapshot;
using clipboard::SnapshotQueue;
using F = ClipboardFormat;
using namespace std::string_literals;

TEST(FormatsToCapture, FollowTheReadingRules) {
  struct Case {
    std::set<F> offered;
    std::vector<F> read;
  } cases[] = {
      {{}, {}},
      {{F::Text}, {F::Text}},
      {{F::Files, F::Text, F::Png}, {F::Files}},           // a file list wins alone
      {{F::Png, F::Bitmap}, {F::Png}},                     // PNG before a bitmap
      {{F::Bitmap}, {F::Bitmap}},
      {{F::Png, F::Text}, {F::Text}},                      // an image with text is text
      {{F::Html, F::Rtf, F::Text}, {F::Html, F::Rtf, F::Text}},  // either may be wanted
      {{F::Html, F::Png}, {F::Png}},                       // no text: the image stands
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clipboard::formats_to_capture(c.offered), c.read) << c.offered.size() << " formats offered";
  }
}

Snapshot holding(std::size_t bytes, double time_ms = 0) {
  Snapshot s;
  s.offered = {F::Text};
  s.captured[F::Text] = {std::string(bytes, 'x'), std::nullopt};
  s.notified_ms = time_ms;
  return s;
}

std::vector<std::uint64_t> waiting_seqs(const SnapshotQueue& q) {
  std::vector<std::uint64_t> out;
  for (const auto& h : q.waiting()) out.push_back(h.seq);
  return out;
}

TEST(SnapshotQueue, NumbersChangesAndFindsThemWithoutLettingThemGo) {
  SnapshotQueue q;
  EXPECT_EQ(q.push(holding(1)), 1u);
  EXPECT_EQ(q.push(holding(2)), 2u);
  EXPECT_EQ(q.newest(), 2u);
  ASSERT_TRUE(q.find(1));
  EXPECT_EQ(q.find(2)->captured.at(F::Text).bytes.size(), 2u);
  EXPECT_FALSE(q.find(3));
  // Reading is not storing: a page that died after its read left the change owed.
  ASSERT_TRUE(q.find(2));
  ASSERT_TRUE(q.find(1));
  EXPECT_EQ(q.held(), 2u);
  EXPECT_EQ(q.held_bytes(), 3u);
}

// "push n" takes a change of n bytes; "ack n" is a page's acknowledgement of
// change n; "ack all" acknowledges a window of changes in one call.
TEST(SnapshotQueue, HoldsEachChangeUntilItIsAcknowledged) {
  struct Step {
    enum { Push, Ack, AckAll } op;
    std::uint64_t n;
    std::vector<std::uint64_t> many = {};
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::uint64_t> waiting;
    std::size_t bytes;
  } cases[] = {
      {"nothing acknowledged: all, oldest first", {{Step::Push, 1}, {Step::Push, 2}, {Step::Push, 3}}, {1, 2, 3}, 6},
      {"acknowledged in order", {{Step::Push, 1}, {Step::Push, 2}, {Step::Ack, 1}}, {2}, 2},
      // A write that failed keeps its change while later ones were stored.
      {"one in the middle still owed", {{Step::Push, 1}, {Step::Push, 2}, {Step::Push, 3}, {Step::Ack, 1}, {Step::Ack, 3}},
       {2}, 2},
      {"an acknowledgement twice, or of a change never made",
       {{Step::Push, 5}, {Step::Ack, 1}, {Step::Ack, 1}, {Step::Ack, 9}, {Step::Push, 5}}, {2}, 5},
      {"everything stored", {{Step::Push, 4}, {Step::Ack, 1}}, {}, 0},
      {"a window at once, with numbers never held or already let go",
       {{Step::Push, 1}, {Step::Push, 2}, {Step::Push, 3}, {Step::Push, 4}, {Step::Ack, 3}, {Step::AckAll, 0, {1, 3, 9, 4}}},
       {2}, 2},
  };
  for (const auto& c : cases) {
    SnapshotQueue q({10, 1000});
    for (const auto& s : c.steps) {
      if (s.op == Step::Push)
        q.push(holding(s.n));
      else if (s.op == Step::Ack)
        q.ack(s.n);
      else
        q.ack_all(s.many);
    }
    EXPECT_EQ(waiting_seqs(q), c.waiting) << c.name;
    EXPECT_EQ(q.held_bytes(), c.bytes) << c.name;
    EXPECT_EQ(q.dropped(), 0u) << c.name;
  }
}

TEST(SnapshotQueue, APageThatComesBackFindsTheWaitingChangesWithTheirTimes) {
  SnapshotQueue q({10, 1000});
  q.push(holding(3, 1000.5));
  q.push(holding(3, 1100));
  q.push(holding(3, 1250));
  q.ack(1);  // the page stored one, then died
  auto waiting = q.waiting();
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(waiting[0].seq, 2u);
  EXPECT_EQ(waiting[0].time_ms, 1100);
  EXPECT_EQ(waiting[1].seq, 3u);
  EXPECT_EQ(waiting[1].time_ms, 1250);
  EXPECT_EQ(q.find(2)->captured.at(F::Text).bytes, "xxx");
}

TEST(SnapshotQueue, PastABoundKeepsTheNewestAndCountsWhatWasLetGo) {
  struct Case {
    const char* name;
    clipboard::SnapshotLimits limits;
    std::vector<std::size_t> sizes;
    std::uint64_t dropped;
    std::vector<std::uint64_t> waiting;
  } cases[] = {
      {"within both bounds", {4, 100}, {10, 10, 10}, 0, {1, 2, 3}},
      {"past the count", {2, 1000}, {1, 1, 1, 1}, 2, {3, 4}},
      {"past the bytes", {10, 100}, {60, 60, 60}, 2, {3}},
      {"a large one pushes out several small", {10, 100}, {30, 30, 30, 90}, 3, {4}},
      {"one change larger than the bound is still kept", {10, 100}, {500}, 0, {1}},
  };
  for (const auto& c : cases) {
    SnapshotQueue q(c.limits);
    for (auto n : c.sizes) q.push(holding(n));
    EXPECT_EQ(q.dropped(), c.dropped) << c.name;
    EXPECT_EQ(waiting_seqs(q), c.waiting) << c.name;
  }
}

// A change a page has read only the start of cannot be written once let go:
// the bounds pass over it until a call names it whole or it is acknowledged.
TEST(SnapshotQueue, PastABoundAChangeReadByItsStartStaysUntilNamedOrAcknowledged) {
  SnapshotQueue q({10, 100});
  q.push(holding(60));
  q.push(holding(10));
  q.pin(1);
  q.pin(2);
  q.pin(9);  // not held: nothing to keep
  for (int i = 0; i < 3; ++i) q.push(holding(60));
  EXPECT_EQ(waiting_seqs(q), (std::vector<std::uint64_t>{1, 2, 5}));
  EXPECT_EQ(q.dropped(), 2u);
  q.unpin(1);
  ASSERT_TRUE(q.ack(2));
  q.push(holding(60));
  EXPECT_EQ(waiting_seqs(q), (std::vector<std::uint64_t>{6}));
  EXPECT_EQ(q.held_bytes(), 60u);
}

TEST(SnapshotQueue, AcknowledgedChangesDoNotCountAgainstTheBounds) {
  SnapshotQueue q({2, 1000});
  for (std::uint64_t i = 1; i <= 10; ++i) {
    q.push(holding(5));
    q.ack(i);
  }
  EXPECT_EQ(q.dropped(), 0u);
  EXPECT_EQ(q.held(), 0u);
  EXPECT_EQ(q.held_bytes(), 0u);
}

TEST(SnapshotQueue, DefaultBoundsHoldABurstThePageIsFarBehindOn) {
  SnapshotQueue q;
  for (int i = 0; i < 1500; ++i) q.push(holding(40));
  EXPECT_EQ(q.dropped(), 0u);
  EXPECT_TRUE(q.find(1));
}

}  // namespace

namespace {

TEST(AnnouncedText, OnlyAShortTextAloneComesWithItsChange) {
  const std::string limit(clipboard::kAnnouncedTextBytes, 'x');
  struct Case {
    const char* name;
    std::set<F> offered;
    std::optional<clipboard::Fetched> text;  // what the snapshot read of the text
    std::optional<std::string> announced;
  } cases[] = {
      {"a short text", {F::Text}, clipboard::Fetched{"hello", std::nullopt}, "hello"},
      {"the empty text", {F::Text}, clipboard::Fetched{"", std::nullopt}, ""},
      {"as read_text answers it", {F::Text}, clipboard::Fetched{"a\xFF" "b\0c"s, std::nullopt}, "a\xEF\xBF\xBD" "b"},
      {"at the bound", {F::Text}, clipboard::Fetched{limit, std::nullopt}, limit},
      {"past the bound", {F::Text}, clipboard::Fetched{limit + "x", std::nullopt}, std::nullopt},
      {"text that failed to read", {F::Text}, clipboard::Fetched{"", clipboard::ClipboardError{5}}, std::nullopt},
      {"text offered, not read", {F::Text}, std::nullopt, std::nullopt},
      {"with HTML", {F::Text, F::Html}, clipboard::Fetched{"x", std::nullopt}, std::nullopt},
      {"with rich text", {F::Text, F::Rtf}, clipboard::Fetched{"x", std::nullopt}, std::nullopt},
      {"with a PNG", {F::Text, F::Png}, clipboard::Fetched{"x", std::nullopt}, std::nullopt},
      {"with a bitmap", {F::Text, F::Bitmap}, clipboard::Fetched{"x", std::nullopt}, std::nullopt},
      {"with files", {F::Text, F::Files}, clipboard::Fetched{"/a", std::nullopt}, std::nullopt},
  };
  for (const auto& c : cases) {
    Snapshot s;
    s.offered = c.offered;
    if (c.text) s.captured[F::Text] = *c.text;
    EXPECT_EQ(clipboard::announced_text(s), c.announced) << c.name;
  }
}

}  // namespace
