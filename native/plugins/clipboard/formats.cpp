#include "plugins/clipboard/formats.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "shell/core/file_uri.h"

namespace clipboard {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid sequence at `i`, or of the ill-formed bytes one U+FFFD
// stands for (negated).
int next_sequence(std::string_view s, size_t i, char32_t* cp) {
  auto p = reinterpret_cast<const unsigned char*>(s.data());
  const auto end = p + s.size();
  if (const size_t n = shell::utf8_sequence_length(p + i, end)) {
    *cp = shell::utf8_decode(p + i, n);
    return static_cast<int>(n);
  }
  return -static_cast<int>(shell::utf8_bad_length(p + i, end));
}

// Splits on LF, dropping a CR before it and an empty piece after the last LF.
std::vector<std::string_view> split_lines(std::string_view data) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < data.size()) {
    size_t nl = data.find('\n', pos);
    std::string_view line = data.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return lines;
}

// Unsigned decimal with an optional leading '+', nothing else.
std::optional<size_t> parse_offset(std::string_view v) {
  while (!v.empty() && v.front() == '0') v.remove_prefix(1);
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty()) return std::nullopt;
  size_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    size_t d = static_cast<size_t>(c - '0');
    if (n > (SIZE_MAX - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

// windows-1252 at 0x80..0x9F; the five unassigned bytes map to themselves.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string cp1252_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (unsigned char c : bytes) shell::append_utf8(out, c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c);
  return out;
}

// UTF-16 code units to UTF-8; unpaired surrogates and an odd last byte
// become U+FFFD.
std::string utf16_to_utf8(std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](size_t i) -> char16_t {
    auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(big_endian ? (a << 8 | b) : (b << 8 | a));
  };
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      char16_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        shell::append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    shell::append_utf8(out, u);
  }
  if (i < bytes.size()) shell::append_utf8(out, 0xFFFD);
  return out;
}

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

size_t find_ignoring_case(std::string_view hay, std::string_view needle, size_t from) {
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && lower_ascii(hay[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

// The charset that a <meta charset> or <meta http-equiv content="…;
// charset=…"> declares in the first 1024 bytes, in lower case.
std::string declared_charset(std::string_view bytes) {
  std::string_view head = bytes.substr(0, 1024);
  for (size_t meta = find_ignoring_case(head, "<meta", 0); meta != std::string_view::npos;
       meta = find_ignoring_case(head, "<meta", meta + 5)) {
    size_t end = head.find('>', meta);
    std::string_view tag = head.substr(meta, end == std::string_view::npos ? std::string_view::npos : end - meta);
    size_t at = find_ignoring_case(tag, "charset", 0);
    if (at == std::string_view::npos) continue;
    size_t i = at + 7;
    auto skip_blanks = [&] {
      while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r')) ++i;
    };
    skip_blanks();
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    skip_blanks();
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) ++i;
    std::string name;
    while (i < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[i])) || std::strchr("-_.:", tag[i]))) {
      name.push_back(lower_ascii(tag[i++]));
    }
    if (!name.empty()) return name;
  }
  return {};
}

}  // namespace

std::string_view without_trailing_nuls(std::string_view bytes) {
  while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
  return bytes;
}

bool is_secret_hint(std::string_view hint) {
  std::string text;
  auto starts = [&](std::string_view mark) { return hint.substr(0, mark.size()) == mark; };
  // UTF-16 without a mark shows itself by where its NULs stand: ASCII in
  // little-endian order has them at odd offsets, in big-endian at even.
  size_t odd_nuls = 0, even_nuls = 0;
  for (size_t i = 0; i < hint.size(); ++i)
    if (hint[i] == '\0') ++(i % 2 ? odd_nuls : even_nuls);
  if (starts("\xEF\xBB\xBF")) text = hint.substr(3);
  else if (starts("\xFF\xFE")) text = utf16_to_utf8(hint.substr(2), false);
  else if (starts("\xFE\xFF")) text = utf16_to_utf8(hint.substr(2), true);
  else if (hint.size() % 2 == 0 && odd_nuls > even_nuls) text = utf16_to_utf8(hint, false);
  else if (hint.size() % 2 == 0 && even_nuls > odd_nuls) text = utf16_to_utf8(hint, true);
  else text = hint;
  auto blank = [](char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  size_t from = 0, to = text.size();
  while (from < to && blank(text[from])) ++from;
  while (to > from && blank(text[to - 1])) --to;
  constexpr std::string_view kSecret = "secret";
  if (to - from != kSecret.size()) return false;
  for (size_t k = 0; k < kSecret.size(); ++k)
    if (lower_ascii(text[from + k]) != kSecret[k]) return false;
  return true;
}

std::optional<std::string> html_to_utf8(std::string_view bytes) {
  auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  if (starts("\xEF\xBB\xBF")) return utf8_lossy(bytes.substr(3));
  if (starts("\xFF\xFE")) return utf16_to_utf8(bytes.substr(2), false);
  if (starts("\xFE\xFF")) return utf16_to_utf8(bytes.substr(2), true);
  if (bytes.size() >= 2 && bytes[0] != '\0' && static_cast<unsigned char>(bytes[0]) < 0x80 && bytes[1] == '\0') {
    return utf16_to_utf8(bytes, false);
  }
  if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] != '\0' && static_cast<unsigned char>(bytes[1]) < 0x80) {
    return utf16_to_utf8(bytes, true);
  }
  if (is_valid_utf8(bytes)) return std::string(bytes);
  const std::string charset = declared_charset(bytes);
  if (charset.empty()) return cp1252_to_utf8(bytes);
  // The labels browsers read as these encodings; anything else we cannot decode.
  // A <meta> read as ASCII cannot really mean UTF-16; browsers take UTF-8 then.
  static constexpr std::string_view kUtf8[] = {"utf-8",   "utf8",    "unicode-1-1-utf-8", "utf-16",
                                               "utf-16le", "utf-16be", "unicode",           "ucs-2"};
  static constexpr std::string_view kCp1252[] = {"windows-1252", "cp1252", "x-cp1252", "iso-8859-1", "iso8859-1",
                                                  "iso_8859-1", "latin1", "l1", "us-ascii", "ascii", "ansi_x3.4-1968"};
  auto in = [&](auto& names) {
    for (auto n : names)
      if (n == charset) return true;
    return false;
  };
  if (in(kUtf8)) return utf8_lossy(bytes);
  if (in(kCp1252)) return cp1252_to_utf8(bytes);
  return std::nullopt;
}

std::string latin1_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) shell::append_utf8(out, c);
  return out;
}

std::string utf8_to_latin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp;
    int n = next_sequence(utf8, i, &cp);
    if (n > 0) {
      out.push_back(cp < 0x100 ? static_cast<char>(cp) : '?');
      i += static_cast<size_t>(n);
    } else {
      out.push_back('?');
      i += static_cast<size_t>(-n);
    }
  }
  return out;
}

std::u16string utf8_to_utf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp;
    int n = next_sequence(s, i, &cp);
    if (n <= 0) {
      cp = 0xFFFD;
      n = -n;
    }
    i += static_cast<size_t>(n);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string clipboard_text(std::string_view bytes) {
  std::string text = utf8_lossy(bytes);
  if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  return text;
}

std::optional<std::string> html_from_clipboard(std::string_view data) {
  size_t start = 0, end = data.size();
  for (std::string_view line : split_lines(data)) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) break;
    std::string_view key = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    value = value.substr(0, value.find(':'));
    if (key != "StartHTML" && key != "EndHTML") continue;
    auto n = parse_offset(value);
    if (!n) break;
    (key == "StartHTML" ? start : end) = *n;
  }
  if (end < start || end > data.size()) return std::nullopt;
  if (!shell::is_utf8_char_start(data, start) || !shell::is_utf8_char_start(data, end)) return std::nullopt;
  return std::string(data.substr(start, end - start));
}

std::string system_error_text(int code) {
  std::string message;
  if (code == 0) {
    message = "Success";
  } else {
    char buf[512];
    // GNU strerror_r returns the text, possibly not in buf.
    const char* s = strerror_r(code, buf, sizeof buf);
    message = s && *s ? s : "Operation failed";
    if (!is_valid_utf8(message)) message = "Operation failed";
    if (message.size() > 256) message = "<Truncated>";
    if (auto cut = message.find_first_of(std::string_view("\r\0", 2)); cut != std::string::npos) {
      message.resize(cut);
    }
  }
  return "OSError(" + std::to_string(code) + "): " + message;
}

std::string io_error_text(int code) {
  char buf[512];
  const char* s = strerror_r(code, buf, sizeof buf);
  return std::string(s ? s : "Unknown error") + " (os error " + std::to_string(code) + ")";
}

FileList parse_uri_list(std::string_view data) {
  FileList list;
  for (std::string_view line : split_lines(data)) {
    if (line.empty() || line.front() == '#') continue;
    // A NUL terminator some owners append is not part of the last URI.
    if (auto nul = line.find('\0'); nul != std::string_view::npos) line = line.substr(0, nul);
    if (line.empty()) continue;
    if (auto path = shell::file_uri_to_path(line)) {
      list.paths.push_back(std::move(*path));
    } else {
      ++list.refused;
    }
  }
  return list;
}

FileList parse_gnome_copied_files(std::string_view data) {
  size_t nl = data.find('\n');
  if (nl == std::string_view::npos) return {};
  return parse_uri_list(data.substr(nl + 1));
}

std::string uri_list_from_paths(const std::vector<std::string>& paths) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const auto& p : paths) {
    if (!p.empty() && p.front() == '/') {
      out += "file://";
      for (unsigned char c : p) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     std::strchr("/-._~!$&'()*+,;=:@", c) != nullptr;
        if (plain && c != 0) {
          out.push_back(static_cast<char>(c));
        } else {
          out.push_back('%');
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        }
      }
    } else {
      out += p;
    }
    out += "\r\n";
  }
  return out;
}

std::string gnome_copied_files_from_uri_list(std::string_view uri_list) {
  std::string out = "copy";
  for (std::string_view line : split_lines(uri_list)) {
    if (line.empty() || line.front() == '#') continue;
    out += '\n';
    out += line;
  }
  return out;
}

std::string dropfiles_block(const std::vector<std::string>& paths) {
  std::u16string units;
  for (const auto& p : paths) {
    units += utf8_to_utf16(p);
    units.push_back(u'\0');
  }
  units.push_back(u'\0');
  std::string block(20, '\0');
  auto put32 = [&](size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) block[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
  };
  put32(0, 20);  // pFiles
  put32(16, 1);  // fWide
  for (char16_t u : units) {
    block.push_back(static_cast<char>(u & 0xFF));
    block.push_back(static_cast<char>(u >> 8));
  }
  return block;
}

}  // namespace clipboard
