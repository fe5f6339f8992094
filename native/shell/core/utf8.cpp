#include "shell/core/utf8.h"

#include <cstdint>
#include <algorithm>
#include <cstring>

namespace shell {

std::size_t utf8_sequence_length(const unsigned char* p, const unsigned char* end) {
  if (p >= end) return 0;
  const unsigned char c = p[0];
  const auto left = end - p;
  auto tail = [](unsigned char b) { return (b & 0xC0) == 0x80; };
  if (c < 0x80) return 1;
  if (c < 0xC2) return 0;
  if (c < 0xE0) return left >= 2 && tail(p[1]) ? 2 : 0;
  if (c < 0xF0) {
    if (left < 3) return 0;
    const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    return p[1] >= lo && p[1] <= hi && tail(p[2]) ? 3 : 0;
  }
  if (c < 0xF5) {
    if (left < 4) return 0;
    const unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    return p[1] >= lo && p[1] <= hi && tail(p[2]) && tail(p[3]) ? 4 : 0;
  }
  return 0;
}

namespace {

// The first byte at or after `p` that does not start a well-formed sequence.
const unsigned char* well_formed_end(const unsigned char* p, const unsigned char* end) {
  while (p < end) {
    // Eight ASCII bytes at a time: a clipboard text may be a megabyte.
    if (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      if (!(word & 0x8080808080808080ull)) {
        p += 8;
        continue;
      }
    }
    const std::size_t n = utf8_sequence_length(p, end);
    if (!n) return p;
    p += n;
  }
  return end;
}

}  // namespace

bool is_valid_utf8(std::string_view s) {
  auto p = reinterpret_cast<const unsigned char*>(s.data());
  return well_formed_end(p, p + s.size()) == p + s.size();
}

std::size_t utf8_bad_length(const unsigned char* p, const unsigned char* end) {
  const unsigned char c = p[0];
  std::size_t length;
  unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 1;
  }
  std::size_t k = 1;
  for (; k < length && p + k < end; ++k) {
    const unsigned char t = p[k];
    if (k == 1 ? (t < lo || t > hi) : (t & 0xC0) != 0x80) break;
  }
  return k;
}

char32_t utf8_decode(const unsigned char* p, std::size_t length) {
  if (length == 1) return p[0];
  char32_t cp = p[0] & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (p[k] & 0x3F);
  return cp;
}

std::string utf8_lossy(std::string_view s) {
  auto p = reinterpret_cast<const unsigned char*>(s.data());
  const auto end = p + s.size();
  std::string out;
  out.reserve(s.size());
  while (p < end) {
    const auto good = well_formed_end(p, end);
    out.append(reinterpret_cast<const char*>(p), good - p);
    if (good == end) break;
    out.append("\xEF\xBF\xBD");
    p = good + utf8_bad_length(good, end);
  }
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool is_utf8_char_start(std::string_view s, std::size_t i) {
  return i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
}

std::size_t utf8_char_start_before(std::string_view s, std::size_t i) {
  if (i > s.size()) i = s.size();
  while (i > 0 && !is_utf8_char_start(s, i)) --i;
  return i;
}

std::uint64_t utf16_length(std::string_view s) {
  auto p = reinterpret_cast<const unsigned char*>(s.data());
  const auto end = p + s.size();
  std::uint64_t n = 0;
  // Eight ASCII bytes at a time: a call's text may be tens of megabytes.
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (!(word & 0x8080808080808080ull)) {
      n += 8;
      continue;
    }
    for (int k = 0; k < 8; ++k) n += (p[k] & 0xC0) != 0x80 ? 1 + (p[k] >= 0xF0) : 0;
  }
  for (; p < end; ++p) n += (*p & 0xC0) != 0x80 ? 1 + (*p >= 0xF0) : 0;
  return n;
}

std::string_view utf16_start(std::string_view s, std::uint64_t units) {
  std::size_t at = 0;
  for (std::uint64_t n = 0; at < s.size();) {
    const auto c = static_cast<unsigned char>(s[at]);
    const std::size_t bytes = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    n += bytes == 4 ? 2 : 1;
    if (n > units) break;
    at = std::min(s.size(), at + bytes);
  }
  return s.substr(0, at);
}

}  // namespace shell
