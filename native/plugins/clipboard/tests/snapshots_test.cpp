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

Snapshot holding(std::size_t bytes) {
  Snapshot s;
  s.offered = {F::Text};
  s.captured[F::Text] = {std::string(bytes, 'x'), std::nullopt};
  return s;
}

TEST(SnapshotQueue, NumbersChangesAndFindsThem) {
  SnapshotQueue q;
  EXPECT_EQ(q.push(holding(1)), 1u);
  EXPECT_EQ(q.push(holding(2)), 2u);
  EXPECT_EQ(q.newest(), 2u);
  ASSERT_TRUE(q.find(1));
  EXPECT_EQ(q.find(2)->captured.at(F::Text).bytes.size(), 2u);
  EXPECT_FALSE(q.find(3));
}

TEST(SnapshotQueue, CountsUnreadChangesLetGoToStayInBounds) {
  struct Case {
    const char* name;
    clipboard::SnapshotLimits limits;
    std::vector<std::size_t> sizes;
    std::uint64_t dropped;
    std::size_t held;
  } cases[] = {
      {"within both bounds", {4, 100}, {10, 10, 10}, 0, 3},
      {"past the count", {2, 1000}, {1, 1, 1, 1}, 2, 2},
      {"past the bytes", {10, 100}, {60, 60, 60}, 2, 1},
      {"one change larger than the bound is still kept", {10, 100}, {500}, 0, 1},
  };
  for (const auto& c : cases) {
    SnapshotQueue q(c.limits);
    for (auto n : c.sizes) q.push(holding(n));
    EXPECT_EQ(q.dropped(), c.dropped) << c.name;
    EXPECT_EQ(q.held(), c.held) << c.name;
    EXPECT_TRUE(q.find(q.newest())) << c.name;
  }
}

TEST(SnapshotQueue, ReadChangesAreLetGoOnceALaterOneIsRead) {
  SnapshotQueue q({2, 1000});
  q.push(holding(5));
  q.push(holding(5));
  ASSERT_TRUE(q.find(1));
  ASSERT_TRUE(q.find(2));  // change 1 was read: let go, not dropped
  EXPECT_EQ(q.held(), 1u);
  EXPECT_EQ(q.held_bytes(), 5u);
  q.push(holding(5));
  q.push(holding(5));  // change 2 was read, so leaving is no loss
  EXPECT_EQ(q.dropped(), 0u);
  EXPECT_FALSE(q.find(1));
}

TEST(SnapshotQueue, AChangeAnnouncedWithItsContentIsNotLostWhenLetGo) {
  SnapshotQueue q({2, 1000});
  q.push(holding(5), true);
  q.push(holding(5), true);
  ASSERT_TRUE(q.find(1));  // still there for a page that reads it anyway
  q.push(holding(5));
  q.push(holding(5));
  EXPECT_EQ(q.dropped(), 0u);
  EXPECT_EQ(q.held(), 2u);
}

TEST(SnapshotQueue, AChangeNeverReadDoesNotHoldBackTheReadOnesAfterIt) {
  SnapshotQueue q({3, 1000});
  for (int i = 0; i < 3; ++i) q.push(holding(5));
  ASSERT_TRUE(q.find(2));  // change 1 is passed over
  ASSERT_TRUE(q.find(3));
  EXPECT_EQ(q.held(), 2u);  // 1 (unread) and 3
  EXPECT_EQ(q.held_bytes(), 10u);
  q.push(holding(5));
  q.push(holding(5));  // past the count: only the unread change 1 counts as lost
  EXPECT_EQ(q.dropped(), 1u);
  EXPECT_TRUE(q.find(5));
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
