#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/core/asset_table_builder.h"
#include "shell/core/assets.h"

namespace {

using shell::AssetEntry;
using shell::AssetTable;

std::unique_ptr<shell::InMemoryAssetTable> make_table(
    const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<shell::AssetSource> sources;
  for (const auto& [key, content] : files) sources.push_back({key, shell::brotli_compress(content, 5)});
  return shell::build_asset_table(std::move(sources));
}

const unsigned char* bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// The layout of the shipped front end: its seed and displacement pairs put these six keys into
// slots 0 to 5 in this order. This pins SipHash-1-3 (128-bit), the hash words and the slot formula.
TEST(AssetTable, ShippedLayoutPutsEachKeyInItsSlot) {
  const char* keys[] = {"/logo.png",
                        "/logo-header.png",
                        "/index.html",
                        "/assets/copy-BoPYQlNr.mp3",
                        "/assets/index-Bf-8ndx-.js",
                        "/assets/index-CpwOLE9V.css"};
  const std::string empty = shell::brotli_compress("", 1);
  std::vector<AssetEntry> entries;
  for (const char* key : keys) entries.push_back({key, bytes(empty), empty.size()});
  const std::pair<std::uint32_t, std::uint32_t> displacements[] = {{4, 0}, {0, 2}};
  const AssetTable table{12913932095322966823ULL, displacements, 2, entries.data(), entries.size()};

  for (std::size_t slot = 0; slot < entries.size(); ++slot) {
    EXPECT_EQ(shell::asset_find(table, keys[slot]), &entries[slot]) << keys[slot];
  }
}

TEST(AssetTable, BuilderGivesEveryKeyItsOwnSlot) {
  for (const std::size_t count : {1u, 2u, 6u, 7u, 64u, 300u}) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < count; ++i) keys.push_back("/assets/file-" + std::to_string(i) + ".js");
    const auto layout = shell::build_perfect_hash(keys);
    ASSERT_TRUE(layout) << count << " keys";
    EXPECT_EQ(layout->displacements.size(), (count + 4) / 5);
    EXPECT_EQ(std::set<std::size_t>(layout->key_of_slot.begin(), layout->key_of_slot.end()).size(),
              count);
    for (std::size_t slot = 0; slot < count; ++slot) {
      const auto h = shell::asset_key_hashes(layout->seed, keys[layout->key_of_slot[slot]]);
      const auto [d1, d2] = layout->displacements[h.g % layout->displacements.size()];
      EXPECT_EQ(shell::asset_displace(h, d1, d2) % count, slot);
    }
  }
}

TEST(AssetTable, BuilderIsDeterministicAndRejectsRepeatedKeys) {
  const std::vector<std::string> keys = {"/a", "/b", "/c"};
  EXPECT_EQ(shell::build_perfect_hash(keys)->seed, shell::build_perfect_hash(keys)->seed);
  EXPECT_FALSE(shell::build_perfect_hash({"/a", "/b", "/a"}));
}

TEST(AssetTable, LookupIsExactAndCaseSensitive) {
  const auto table = make_table({{"/index.html", "<html>root</html>"},
                                 {"/logo.png", "logo"},
                                 {"/assets/app.js", "code"}});
  ASSERT_TRUE(table);
  EXPECT_EQ(shell::asset_get(table->table(), "/index.html"), "<html>root</html>");
  EXPECT_EQ(shell::asset_get(table->table(), "/assets/app.js"), "code");
  for (const char* absent : {"/Index.html", "/LOGO.PNG", "/index.htm", "/index.html/", "index.html",
                             "/assets", "", "/missing.js"}) {
    EXPECT_EQ(shell::asset_find(table->table(), absent), nullptr) << absent;
    EXPECT_FALSE(shell::asset_get(table->table(), absent)) << absent;
  }
}

TEST(AssetTable, TableWithoutDisplacementsHasNoKeys) {
  const AssetTable empty{42, nullptr, 0, nullptr, 0};
  EXPECT_EQ(shell::asset_find(empty, "/index.html"), nullptr);
  EXPECT_TRUE(shell::asset_list(empty).empty());
  EXPECT_TRUE(shell::build_asset_table({}));
}

TEST(AssetTable, ContentLargerThanOneBufferRoundTrips) {
  std::string big;
  for (int i = 0; big.size() < 300000; ++i) big += "line " + std::to_string(i * 7919 % 100003) + "\n";
  const auto table = make_table({{"/big.js", big}});
  EXPECT_EQ(shell::asset_get(table->table(), "/big.js"), big);
}

TEST(AssetTable, UndecodableStreamsReadAsAbsent) {
  const std::string good = shell::brotli_compress(std::string(20000, 'x') + "tail", 5);
  const struct {
    const char* name;
    std::string stream;
  } cases[] = {
      {"garbage", "this is not brotli at all"},
      {"truncated", good.substr(0, good.size() - 1)},
      {"extra bytes after the stream", good + "x"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(shell::brotli_decompress(bytes(c.stream), c.stream.size())) << c.name;
  }
  EXPECT_TRUE(shell::brotli_decompress(bytes(good), good.size()));
}

TEST(AssetTable, ListsDecodableEntriesInSlotOrder) {
  const auto table = make_table({{"/a.txt", "A"}, {"/b.txt", "B"}, {"/c.txt", "C"}});
  const auto listed = shell::asset_list(table->table());
  ASSERT_EQ(listed.size(), 3u);
  for (std::size_t slot = 0; slot < listed.size(); ++slot) {
    EXPECT_EQ(listed[slot].first, table->sources()[slot].key);
  }

  std::vector<AssetEntry> entries(table->table().entries,
                                  table->table().entries + table->table().entry_count);
  static const unsigned char kJunk[] = "junk";
  entries[1].data = kJunk;
  entries[1].size = 4;
  AssetTable damaged = table->table();
  damaged.entries = entries.data();
  EXPECT_EQ(shell::asset_list(damaged).size(), 2u);
}

}  // namespace
