#include <cstdint>

#include "plugins/ocr/ocr_runner.h"

namespace ocr {

std::string utf8_lossy(std::string_view s) {
  static constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  while (i < n) {
    std::uint8_t b = byte(i);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    // Length and the allowed range of the second byte (no overlongs, no
    // surrogates, nothing above U+10FFFF).
    std::size_t len = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) len = 2;
    else if (b == 0xE0) len = 3, lo = 0xA0;
    else if (b >= 0xE1 && b <= 0xEC) len = 3;
    else if (b == 0xED) len = 3, hi = 0x9F;
    else if (b >= 0xEE && b <= 0xEF) len = 3;
    else if (b == 0xF0) len = 4, lo = 0x90;
    else if (b >= 0xF1 && b <= 0xF3) len = 4;
    else if (b == 0xF4) len = 4, hi = 0x8F;
    if (len == 0) {
      out.append(replacement);
      ++i;
      continue;
    }
    // The longest valid prefix is replaced by one U+FFFD.
    std::size_t k = 1;
    for (; k < len && i + k < n; ++k) {
      std::uint8_t c = byte(i + k);
      std::uint8_t l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
      if (c < l || c > h) break;
    }
    if (k == len) {
      out.append(s.substr(i, len));
    } else {
      out.append(replacement);
    }
    i += k;
  }
  return out;
}

std::optional<std::size_t> first_line_length(std::string_view bytes) {
  if (auto lf = bytes.find('\n'); lf != std::string_view::npos) return lf + 1;
  if (auto cr = bytes.find('\r'); cr != std::string_view::npos) return cr + 1;
  return std::nullopt;
}

}  // namespace ocr
