#include "shell/core/asset_table_builder.h"

#include <brotli/encode.h>

#include <algorithm>
#include <numeric>
#include <set>

namespace shell {
namespace {

constexpr std::size_t kKeysPerPair = 5;
constexpr int kMaxSeeds = 10000;

std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::optional<PerfectHashLayout> try_seed(const std::vector<std::string>& keys,
                                          std::uint64_t seed) {
  const std::size_t n = keys.size();
  const std::size_t pair_count = (n + kKeysPerPair - 1) / kKeysPerPair;
  std::vector<AssetKeyHashes> hashes;
  hashes.reserve(n);
  for (const auto& key : keys) hashes.push_back(asset_key_hashes(seed, key));

  std::vector<std::vector<std::size_t>> buckets(pair_count);
  for (std::size_t i = 0; i < n; ++i) buckets[hashes[i].g % pair_count].push_back(i);
  std::vector<std::size_t> order(pair_count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  PerfectHashLayout layout;
  layout.seed = seed;
  layout.displacements.assign(pair_count, {0, 0});
  constexpr std::size_t kFree = static_cast<std::size_t>(-1);
  layout.key_of_slot.assign(n, kFree);
  std::vector<std::size_t> slots;

  for (const std::size_t b : order) {
    const auto& bucket = buckets[b];
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        slots.clear();
        for (const std::size_t k : bucket) {
          const std::size_t slot = asset_displace(hashes[k], d1, d2) % n;
          if (layout.key_of_slot[slot] != kFree ||
              std::find(slots.begin(), slots.end(), slot) != slots.end()) {
            break;
          }
          slots.push_back(slot);
        }
        if (slots.size() != bucket.size()) continue;
        for (std::size_t j = 0; j < bucket.size(); ++j) layout.key_of_slot[slots[j]] = bucket[j];
        layout.displacements[b] = {d1, d2};
        placed = true;
      }
    }
    if (!placed) return std::nullopt;
  }
  return layout;
}

}  // namespace

std::optional<PerfectHashLayout> build_perfect_hash(const std::vector<std::string>& keys,
                                                    std::uint64_t search_seed) {
  if (std::set<std::string_view>(keys.begin(), keys.end()).size() != keys.size()) {
    return std::nullopt;
  }
  std::uint64_t state = search_seed;
  for (int attempt = 0; attempt < kMaxSeeds; ++attempt) {
    if (auto layout = try_seed(keys, splitmix64(state))) return layout;
  }
  return std::nullopt;
}

std::string brotli_compress(std::string_view data, int quality) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()), '\0');
  if (out.empty()) out.resize(data.size() + 1024);  // size too large for the estimate
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, data.size(),
                             reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    return {};
  }
  out.resize(size);
  return out;
}

InMemoryAssetTable::InMemoryAssetTable(PerfectHashLayout layout, std::vector<AssetSource> sources)
    : layout_(std::move(layout)), sources_(std::move(sources)) {
  entries_.reserve(sources_.size());
  for (const auto& source : sources_) {
    entries_.push_back({source.key, reinterpret_cast<const unsigned char*>(source.compressed.data()),
                        source.compressed.size()});
  }
  table_ = {layout_.seed, layout_.displacements.data(), layout_.displacements.size(),
            entries_.data(), entries_.size()};
}

std::unique_ptr<InMemoryAssetTable> build_asset_table(std::vector<AssetSource> sources,
                                                      std::uint64_t search_seed) {
  std::vector<std::string> keys;
  keys.reserve(sources.size());
  for (const auto& source : sources) keys.push_back(source.key);
  auto layout = build_perfect_hash(keys, search_seed);
  if (!layout) return nullptr;
  std::vector<AssetSource> in_slot_order;
  in_slot_order.reserve(sources.size());
  for (const std::size_t index : layout->key_of_slot) in_slot_order.push_back(std::move(sources[index]));
  return std::make_unique<InMemoryAssetTable>(std::move(*layout), std::move(in_slot_order));
}

}  // namespace shell
