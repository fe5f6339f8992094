#pragma once
// SipHash with a chosen number of compression (c) and finalisation (d) rounds.
// siphash13_* is the variant the asset table and the clipboard file names use.
#include <cstddef>
#include <cstdint>
#include <utility>

namespace shell {

// 64-bit output.
std::uint64_t siphash_64(unsigned c_rounds, unsigned d_rounds, std::uint64_t k0, std::uint64_t k1,
                         const void* data, std::size_t len);
// 128-bit output (the reference variant: 0xee on init, 0xdd before the second word),
// as (first 64-bit word, second 64-bit word) of the little-endian output.
std::pair<std::uint64_t, std::uint64_t> siphash_128(unsigned c_rounds, unsigned d_rounds,
                                                    std::uint64_t k0, std::uint64_t k1,
                                                    const void* data, std::size_t len);

inline std::uint64_t siphash13_64(std::uint64_t k0, std::uint64_t k1, const void* data,
                                  std::size_t len) {
  return siphash_64(1, 3, k0, k1, data, len);
}
inline std::pair<std::uint64_t, std::uint64_t> siphash13_128(std::uint64_t k0, std::uint64_t k1,
                                                             const void* data, std::size_t len) {
  return siphash_128(1, 3, k0, k1, data, len);
}

// SipHash-1-3, 64-bit output, fed in pieces: the same value as siphash13_64
// over all the pieces joined, without joining them first.
class SipHash13 {
 public:
  SipHash13(std::uint64_t k0, std::uint64_t k1);
  void update(const void* data, std::size_t len);
  std::uint64_t finish() const;

 private:
  void block(std::uint64_t m);

  std::uint64_t v0_, v1_, v2_, v3_;
  unsigned char tail_[8] = {};
  std::size_t tail_len_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace shell
