#include "shell/core/siphash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace {

// The reference vectors: key bytes 00..0f, message bytes 00..len-1.
constexpr std::uint64_t kRefK0 = 0x0706050403020100ULL;
constexpr std::uint64_t kRefK1 = 0x0f0e0d0c0b0a0908ULL;

std::vector<unsigned char> counting_bytes(std::size_t len) {
  std::vector<unsigned char> m(len);
  std::iota(m.begin(), m.end(), 0);
  return m;
}

struct SipVector {
  std::size_t len;
  std::uint64_t out64;
  std::uint64_t out128_first, out128_second;
};

// Lengths around the 8-byte block boundary, where tail handling goes wrong.
const SipVector kSip24Vectors[] = {
    {0, 0x726fdb47dd0e0e31ULL, 0xe6a825ba047f81a3ULL, 0x930255c71472f66dULL},
    {1, 0x74f839c593dc67fdULL, 0x44af996bd8c187daULL, 0x45fc229b11597634ULL},
    {7, 0xab0200f58b01d137ULL, 0x53c1dbd8beebf1a1ULL, 0x3982f01fa64ab8c0ULL},
    {8, 0x93f5f5799a932462ULL, 0x61f55862baa9623bULL, 0xb49714f364e2830fULL},
    {9, 0x9e0082df0ba9e4b0ULL, 0xabbad90a06994426ULL, 0xed716dbb028b7fc4ULL},
    {15, 0xa129ca6149be45e5ULL, 0x11a8b03399e99354ULL, 0xd9c3cf970fec087eULL},
    {16, 0x3f2acc7f57c29bdbULL, 0xbb54b067caa4e26eULL, 0x77052385bf1533fdULL},
    {63, 0x958a324ceb064572ULL, 0x4a83502f77d15051ULL, 0x7cbd3f979a063e50ULL},
};

TEST(SipHash, MatchesReferenceVectorsWithTwoAndFourRounds) {
  for (const SipVector& v : kSip24Vectors) {
    SCOPED_TRACE("length " + std::to_string(v.len));
    const auto m = counting_bytes(v.len);
    EXPECT_EQ(shell::siphash_64(2, 4, kRefK0, kRefK1, m.data(), m.size()), v.out64);
    const auto [first, second] = shell::siphash_128(2, 4, kRefK0, kRefK1, m.data(), m.size());
    EXPECT_EQ(first, v.out128_first);
    EXPECT_EQ(second, v.out128_second);
  }
}

// SipHash-1-3, 64-bit, zero keys: the string hash of a widely used scripting runtime with its
// hash seed set to 0.
TEST(SipHash, OneThreeSixtyFourBitMatchesKnownValues) {
  const std::pair<std::string, std::uint64_t> cases[] = {
      {"a", 0x407448d2b89b1813ULL},
      {"hello", 0xe2e77b41cb4e1f9eULL},
      {"0123456789abcdef", 0x1d42b30f7e060c24ULL},
      {"The quick brown fox", 0x975e410714568333ULL},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(shell::siphash13_64(0, 0, text.data(), text.size()), expected) << text;
  }
}

TEST(SipHash, PiecesHashLikeTheWholeMessage) {
  // Pieces that end inside a block, on its edge and past several blocks.
  const auto m = counting_bytes(70);
  const std::vector<std::vector<std::size_t>> splits = {{}, {0}, {3}, {8}, {7, 1}, {5, 5, 5}, {1, 2, 3, 4, 5, 6}, {17, 0, 24}};
  for (std::size_t len : {0u, 1u, 7u, 8u, 9u, 16u, 63u, 70u}) {
    const std::uint64_t whole = shell::siphash13_64(0, 0, m.data(), len);
    for (const auto& cuts : splits) {
      shell::SipHash13 h(0, 0);
      std::size_t at = 0;
      for (std::size_t n : cuts) {
        n = std::min(n, len - at);
        h.update(m.data() + at, n);
        at += n;
      }
      h.update(m.data() + at, len - at);
      EXPECT_EQ(h.finish(), whole) << "length " << len << ", " << cuts.size() << " cuts";
    }
  }
}

}  // namespace
