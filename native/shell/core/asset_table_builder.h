#pragma once
// Build-time side of the asset table: the perfect-hash search and an in-memory table.
// The asset generator uses it to lay out the embedded table; tests use it for fixtures.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/core/assets.h"

namespace shell {

struct PerfectHashLayout {
  std::uint64_t seed = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> displacements;
  std::vector<std::size_t> key_of_slot;  // slot -> index into the keys searched for
};

inline constexpr std::uint64_t kDefaultLayoutSearchSeed = 0x5465727665784149ULL;

// "Hash and displace": keys fall into buckets by g modulo the number of pairs (one pair per
// five keys); the biggest bucket is placed first, each by the first (d1, d2) that puts all its
// keys into free slots. A seed that gets stuck is replaced by the next one of a fixed sequence
// started from `search_seed`, so the same keys always give the same layout.
// nullopt when keys repeat or no seed works.
std::optional<PerfectHashLayout> build_perfect_hash(const std::vector<std::string>& keys,
                                                    std::uint64_t search_seed = kDefaultLayoutSearchSeed);

// One standard Brotli stream (window 24 bits).
std::string brotli_compress(std::string_view data, int quality = 11);

struct AssetSource {
  std::string key;
  std::string compressed;
};

// An asset table over memory it owns. Not copyable or movable: table() points into it.
class InMemoryAssetTable {
 public:
  InMemoryAssetTable(PerfectHashLayout layout, std::vector<AssetSource> sources);
  InMemoryAssetTable(const InMemoryAssetTable&) = delete;
  InMemoryAssetTable& operator=(const InMemoryAssetTable&) = delete;

  const AssetTable& table() const { return table_; }
  const PerfectHashLayout& layout() const { return layout_; }
  // In slot order.
  const std::vector<AssetSource>& sources() const { return sources_; }

 private:
  PerfectHashLayout layout_;
  std::vector<AssetSource> sources_;
  std::vector<AssetEntry> entries_;
  AssetTable table_{};
};

// Lays out `sources` (compressed already); nullptr when build_perfect_hash fails.
std::unique_ptr<InMemoryAssetTable> build_asset_table(
    std::vector<AssetSource> sources, std::uint64_t search_seed = kDefaultLayoutSearchSeed);

}  // namespace shell
