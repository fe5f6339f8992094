#include "shell/core/json_text.h"

#include "shell/core/utf8.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace shell {

namespace {

using Byte = unsigned char;

std::size_t utf8_sequence(const Byte* p, const Byte* end) { return utf8_sequence_length(p, end); }

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

std::uint64_t load8(const Byte* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// Whether any of eight bytes is a control character, a quote or a backslash
// (bytes from 0x80 up are not looked at).
bool needs_escape(std::uint64_t w) {
  auto zero_byte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  return ((((w - 0x20 * kOnes) & ~w) | zero_byte(w ^ ('"' * kOnes)) | zero_byte(w ^ ('\\' * kOnes))) & kHighs) != 0;
}

// Numbers are read as in the "C" locale whatever the program's locale says.
locale_t c_locale() {
  static locale_t loc = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  return loc;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Parser {
 public:
  explicit Parser(std::string_view text, const JsonBounds* bounds = nullptr, std::string* over = nullptr)
      : p_(text.data()), end_(text.data() + text.size()), bounds_(bounds), over_(over) {}

  // Iterative, so no nesting depth can exhaust the stack.
  std::optional<Json> run() {
    Json root;
    std::vector<Json*> open;  // containers not yet closed, innermost last
    std::string key;          // the key of the next member of the innermost object
    skip_space();
    for (;;) {
      Json* target = &root;
      if (!open.empty()) {
        Json* top = open.back();
        if (bounds_ && ++members_ > bounds_->members) {
          *over_ = "it holds more than " + std::to_string(bounds_->members) + " members in all";
          return std::nullopt;
        }
        if (top->is_array()) {
          top->push_back(nullptr);
          target = &top->back();
        } else {
          target = &(*top)[key];
        }
      }
      if (p_ >= end_) return std::nullopt;
      bool opened = false;
      switch (*p_) {
        case '{':
          ++p_;
          *target = Json::object();
          skip_space();
          if (p_ < end_ && *p_ == '}') {
            ++p_;
          } else {
            if (!member_key(key)) return std::nullopt;
            if (too_deep(open.size())) return std::nullopt;
            open.push_back(target);
            opened = true;
          }
          break;
        case '[':
          ++p_;
          *target = Json::array();
          skip_space();
          if (p_ < end_ && *p_ == ']') {
            ++p_;
          } else {
            if (too_deep(open.size())) return std::nullopt;
            open.push_back(target);
            opened = true;
          }
          break;
        case '"': {
          std::string s;
          if (!string(s)) return std::nullopt;
          *target = std::move(s);
          break;
        }
        case 't':
          if (!word("true")) return std::nullopt;
          *target = true;
          break;
        case 'f':
          if (!word("false")) return std::nullopt;
          *target = false;
          break;
        case 'n':
          if (!word("null")) return std::nullopt;
          *target = nullptr;
          break;
        default:
          if (!number(*target)) return std::nullopt;
      }
      if (opened) continue;
      // A value ended: close what ends after it, then find where the next one goes.
      for (;;) {
        skip_space();
        if (open.empty()) {
          if (p_ != end_) return std::nullopt;
          return std::optional<Json>(std::move(root));
        }
        if (p_ >= end_) return std::nullopt;
        const bool in_array = open.back()->is_array();
        const char c = *p_++;
        if (c == ',') {
          skip_space();
          if (!in_array && !member_key(key)) return std::nullopt;
          break;
        }
        if (c != (in_array ? ']' : '}')) return std::nullopt;
        open.pop_back();
      }
    }
  }

 private:
  bool too_deep(std::size_t open) {
    if (!bounds_ || open < bounds_->depth) return false;
    *over_ = "it is nested deeper than " + std::to_string(bounds_->depth) + " levels";
    return true;
  }

  bool lone_surrogate() {
    if (over_) *over_ = "a text in it holds half of a character (a lone surrogate)";
    return false;
  }

  void skip_space() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }

  bool word(std::string_view w) {
    if (static_cast<std::size_t>(end_ - p_) < w.size() || std::memcmp(p_, w.data(), w.size()) != 0) return false;
    p_ += w.size();
    return true;
  }

  // `"key"` and its colon, with the white space after it.
  bool member_key(std::string& key) {
    if (p_ >= end_ || *p_ != '"' || !string(key)) return false;
    skip_space();
    if (p_ >= end_ || *p_ != ':') return false;
    ++p_;
    skip_space();
    return true;
  }

  static bool hex4(const Byte*& p, const Byte* end, std::uint32_t& out) {
    if (end - p < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const Byte c = *p++;
      std::uint32_t d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return false;
      out = out << 4 | d;
    }
    return true;
  }

  // At the opening quote. Plain runs are appended whole.
  bool string(std::string& out) {
    out.clear();
    auto p = reinterpret_cast<const Byte*>(p_) + 1;
    const auto end = reinterpret_cast<const Byte*>(end_);
    for (;;) {
      const Byte* run = p;
      while (p < end) {
        if (end - p >= 8) {
          const std::uint64_t w = load8(p);
          if (!(w & kHighs) && !needs_escape(w)) {
            p += 8;
            continue;
          }
        }
        const Byte c = *p;
        if (c < 0x80) {
          if (c < 0x20 || c == '"' || c == '\\') break;
          ++p;
          continue;
        }
        std::size_t n = utf8_sequence(p, end);
        if (!n) return false;
        p += n;
      }
      out.append(reinterpret_cast<const char*>(run), p - run);
      if (p >= end || *p < 0x20) return false;
      if (*p == '"') {
        p_ = reinterpret_cast<const char*>(p + 1);
        return true;
      }
      if (++p >= end) return false;
      switch (*p++) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t cp;
          if (!hex4(p, end, cp)) return false;
          // A high surrogate pairs with a low one right after it. Any other
          // stands alone, as JSON.stringify writes half of a character a
          // page's text was cut inside: UTF-8 cannot hold it, and a text
          // taken with something in its place would not be the page's.
          if (cp >= 0xD800 && cp <= 0xDFFF) {
            std::uint32_t low = 0;
            if (cp > 0xDBFF || end - p < 2 || p[0] != '\\' || p[1] != 'u') return lone_surrogate();
            p += 2;
            if (!hex4(p, end, low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return lone_surrogate();
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, cp);
          break;
        }
        default:
          return false;
      }
    }
  }

  // Integers that fit 64 bits stay integers (unsigned unless negative);
  // anything else is a double, which must be finite.
  bool number(Json& out) {
    const char* start = p_;
    const char* p = p_;
    const bool negative = p < end_ && *p == '-';
    if (negative) ++p;
    if (p >= end_) return false;
    if (*p == '0') {
      ++p;
    } else if (*p >= '1' && *p <= '9') {
      while (p < end_ && is_digit(*p)) ++p;
    } else {
      return false;
    }
    bool whole = true;
    if (p < end_ && *p == '.') {
      ++p;
      if (p >= end_ || !is_digit(*p)) return false;
      while (p < end_ && is_digit(*p)) ++p;
      whole = false;
    }
    if (p < end_ && (*p == 'e' || *p == 'E')) {
      ++p;
      if (p < end_ && (*p == '+' || *p == '-')) ++p;
      if (p >= end_ || !is_digit(*p)) return false;
      while (p < end_ && is_digit(*p)) ++p;
      whole = false;
    }
    p_ = p;
    if (whole) {
      if (negative) {
        std::int64_t v;
        auto r = std::from_chars(start, p, v);
        if (r.ec == std::errc() && r.ptr == p) {
          out = v;
          return true;
        }
      } else {
        std::uint64_t v;
        auto r = std::from_chars(start, p, v);
        if (r.ec == std::errc() && r.ptr == p) {
          out = v;
          return true;
        }
      }
    }
    const std::string token(start, p);
    const double d = strtod_l(token.c_str(), nullptr, c_locale());
    if (!std::isfinite(d)) return false;
    out = d;
    return true;
  }

  const char* p_;
  const char* end_;
  const JsonBounds* bounds_;
  std::string* over_;
  std::size_t members_ = 0;
};

void append_string(std::string& out, const std::string& s) {
  if (!is_valid_utf8(s)) {
    // Rare: the library's own replacement of the bad bytes.
    out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
    return;
  }
  out += '"';
  const char* p = s.data();
  const char* end = p + s.size();
  const char* run = p;
  while (p < end) {
    if (end - p >= 8 && !needs_escape(load8(reinterpret_cast<const Byte*>(p)))) {
      p += 8;
      continue;
    }
    const auto c = static_cast<Byte>(*p++);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(run, p - 1 - run);
    run = p;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const char esc[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        out.append(esc, sizeof esc);
      }
    }
  }
  out.append(run, p - run);
  out += '"';
}

}  // namespace

std::optional<Json> parse_json_text(std::string_view text) { return Parser(text).run(); }

std::optional<Json> parse_json_text(std::string_view text, const JsonBounds& bounds, std::string& over) {
  over.clear();
  return Parser(text, &bounds, &over).run();
}

void append_json_text(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ',';
        first = false;
        append_string(out, it.key());
        out += ':';
        append_json_text(out, it.value());
      }
      out += '}';
      break;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ',';
        first = false;
        append_json_text(out, item);
      }
      out += ']';
      break;
    }
    case Json::value_t::string:
      append_string(out, value.get_ref<const std::string&>());
      break;
    default:
      out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

std::string dump_json_text(const Json& value) {
  std::string out;
  append_json_text(out, value);
  return out;
}

}  // namespace shell
