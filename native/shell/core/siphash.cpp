#include "shell/core/siphash.h"

namespace shell {
namespace {

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  static std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

  void round() {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  }
  void rounds(unsigned n) {
    for (unsigned i = 0; i < n; ++i) round();
  }
  std::uint64_t fold() const { return v0 ^ v1 ^ v2 ^ v3; }
};

std::uint64_t load_le64(const unsigned char* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Runs initialisation and compression; leaves the state ready for finalisation.
SipState absorb(unsigned c_rounds, std::uint64_t k0, std::uint64_t k1, bool wide,
                const void* data, std::size_t len) {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL,
             k0 ^ 0x6c7967656e657261ULL, k1 ^ 0x7465646279746573ULL};
  if (wide) s.v1 ^= 0xee;

  const auto* p = static_cast<const unsigned char*>(data);
  const std::size_t whole = len - len % 8;
  for (std::size_t i = 0; i < whole; i += 8) {
    const std::uint64_t m = load_le64(p + i);
    s.v3 ^= m;
    s.rounds(c_rounds);
    s.v0 ^= m;
  }
  std::uint64_t b = static_cast<std::uint64_t>(len & 0xff) << 56;
  for (std::size_t i = 0; i < len % 8; ++i) b |= static_cast<std::uint64_t>(p[whole + i]) << (8 * i);
  s.v3 ^= b;
  s.rounds(c_rounds);
  s.v0 ^= b;
  return s;
}

}  // namespace

std::uint64_t siphash_64(unsigned c_rounds, unsigned d_rounds, std::uint64_t k0, std::uint64_t k1,
                         const void* data, std::size_t len) {
  SipState s = absorb(c_rounds, k0, k1, false, data, len);
  s.v2 ^= 0xff;
  s.rounds(d_rounds);
  return s.fold();
}

std::pair<std::uint64_t, std::uint64_t> siphash_128(unsigned c_rounds, unsigned d_rounds,
                                                    std::uint64_t k0, std::uint64_t k1,
                                                    const void* data, std::size_t len) {
  SipState s = absorb(c_rounds, k0, k1, true, data, len);
  s.v2 ^= 0xee;
  s.rounds(d_rounds);
  const std::uint64_t first = s.fold();
  s.v1 ^= 0xdd;
  s.rounds(d_rounds);
  return {first, s.fold()};
}

SipHash13::SipHash13(std::uint64_t k0, std::uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ULL), v1_(k1 ^ 0x646f72616e646f6dULL), v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

void SipHash13::block(std::uint64_t m) {
  SipState s{v0_, v1_, v2_, v3_};
  s.v3 ^= m;
  s.round();
  s.v0 ^= m;
  v0_ = s.v0, v1_ = s.v1, v2_ = s.v2, v3_ = s.v3;
}

void SipHash13::update(const void* data, std::size_t len) {
  const auto* p = static_cast<const unsigned char*>(data);
  total_ += len;
  while (tail_len_ && len) {
    tail_[tail_len_++] = *p++;
    --len;
    if (tail_len_ == 8) {
      block(load_le64(tail_));
      tail_len_ = 0;
    }
  }
  // The state in locals: the compiler keeps them in registers over a long run.
  SipState s{v0_, v1_, v2_, v3_};
  for (; len >= 8; p += 8, len -= 8) {
    const std::uint64_t m = load_le64(p);
    s.v3 ^= m;
    s.round();
    s.v0 ^= m;
  }
  v0_ = s.v0, v1_ = s.v1, v2_ = s.v2, v3_ = s.v3;
  for (; len; --len) tail_[tail_len_++] = *p++;
}

std::uint64_t SipHash13::finish() const {
  SipState s{v0_, v1_, v2_, v3_};
  std::uint64_t b = (total_ & 0xff) << 56;
  for (std::size_t i = 0; i < tail_len_; ++i) b |= static_cast<std::uint64_t>(tail_[i]) << (8 * i);
  s.v3 ^= b;
  s.round();
  s.v0 ^= b;
  s.v2 ^= 0xff;
  s.rounds(3);
  return s.fold();
}

}  // namespace shell
