#pragma once
// SipHash-1-3 (one compression round per block, three finalisation rounds),
// 64-bit output. Kept here until the shell core's copy is part of its build.
#include <cstddef>
#include <cstdint>

namespace clipboard {

// SipHash with c compression and d finalisation rounds, 64-bit output.
std::uint64_t siphash_64(unsigned c_rounds, unsigned d_rounds, std::uint64_t k0, std::uint64_t k1,
                         const void* data, std::size_t len);

inline std::uint64_t siphash13_64(std::uint64_t k0, std::uint64_t k1, const void* data, std::size_t len) {
  return siphash_64(1, 3, k0, k1, data, len);
}

}  // namespace clipboard
