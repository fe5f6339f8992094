#include "plugins/clipboard/plain_text.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "shell/core/utf8.h"

namespace clipboard {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool one_of(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// A NUL, like what UTF-8 cannot hold, stands as U+FFFD.
void append_code_point(std::string& out, char32_t cp) { shell::append_utf8(out, cp == 0 ? kReplacement : cp); }

// Text as it is put together: folded spaces, line breaks that do not pile up.
class TextOut {
 public:
  void character(std::string_view utf8) {
    if (space_ && !out_.empty() && out_.back() != '\n' && out_.back() != '\t') out_.push_back(' ');
    space_ = false;
    out_.append(utf8);
  }
  void code_point(char32_t cp) {
    std::string s;
    append_code_point(s, cp);
    character(s);
  }
  void space() { space_ = true; }
  // `always`: a <br>, which breaks even an empty line.
  void line_break(bool always) {
    space_ = false;
    while (!out_.empty() && (out_.back() == ' ' || out_.back() == '\t')) out_.pop_back();
    if (always || (!out_.empty() && out_.back() != '\n')) out_.push_back('\n');
  }
  void tab() {
    space_ = false;
    out_.push_back('\t');
  }
  std::string finish() {
    const auto edge = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    std::size_t end = out_.size();
    while (end > 0 && edge(out_[end - 1])) --end;
    std::size_t begin = 0;
    while (begin < end && edge(out_[begin])) ++begin;
    return out_.substr(begin, end - begin);
  }

 private:
  std::string out_;
  bool space_ = false;
};

// ------------------------------------------------------------------- HTML

bool is_block(std::string_view name) {
  return one_of(name, {"address", "article", "aside", "blockquote", "caption", "dd",     "div",    "dl",
                       "dt",      "fieldset", "figcaption", "figure", "footer", "form", "h1",     "h2",
                       "h3",      "h4",      "h5",         "h6",     "header", "hr",   "li",     "main",
                       "nav",     "ol",      "p",          "pre",    "section", "table", "tbody", "thead",
                       "tfoot",   "tr",      "ul"});
}

// Elements whose content is never shown as text.
bool is_hidden(std::string_view name) {
  return one_of(name, {"script", "style", "title", "textarea", "template", "noscript"});
}

struct NamedReference {
  std::string_view name;
  char32_t cp;
};
constexpr NamedReference kReferences[] = {
    {"amp", '&'},        {"lt", '<'},         {"gt", '>'},        {"quot", '"'},      {"apos", '\''},
    {"nbsp", 0xA0},      {"copy", 0xA9},      {"reg", 0xAE},      {"trade", 0x2122},  {"hellip", 0x2026},
    {"mdash", 0x2014},   {"ndash", 0x2013},   {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"ldquo", 0x201C},
    {"rdquo", 0x201D},   {"laquo", 0xAB},     {"raquo", 0xBB},    {"bull", 0x2022},   {"middot", 0xB7},
    {"euro", 0x20AC},    {"sect", 0xA7},      {"para", 0xB6},     {"deg", 0xB0},      {"times", 0xD7},
    {"shy", 0xAD},       {"lrm", 0x200E},     {"rlm", 0x200F},    {"zwj", 0x200D},    {"zwnj", 0x200C},
    {"shekel", 0x20AA},
};

// A character reference at `at` (which holds '&'): its code point and its
// length, or length 0 when it is none we know (the '&' then stands as text).
std::pair<char32_t, std::size_t> reference_at(std::string_view s, std::size_t at) {
  std::size_t i = at + 1;
  if (i < s.size() && s[i] == '#') {
    ++i;
    const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
    if (hex) ++i;
    const std::size_t digits = i;
    std::uint32_t value = 0;
    for (; i < s.size(); ++i) {
      const char c = lower(s[i]);
      int d = is_digit(c) ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0) break;
      value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d), 0x110000);
    }
    if (i == digits) return {0, 0};
    if (i < s.size() && s[i] == ';') ++i;
    return {value, i - at};
  }
  const std::size_t start = i;
  while (i < s.size() && i - start < 16 && (is_alpha(s[i]) || is_digit(s[i]))) ++i;
  if (i >= s.size() || s[i] != ';') return {0, 0};
  const std::string_view name = s.substr(start, i - start);
  for (const auto& r : kReferences)
    if (r.name == name) return {r.cp, i + 1 - at};
  return {0, 0};
}

// Where `</name` starts at or after `from`, any case; npos when it never does.
std::size_t find_end_tag(std::string_view s, std::size_t from, std::string_view name) {
  for (std::size_t i = s.find("</", from); i != std::string_view::npos; i = s.find("</", i + 2)) {
    std::size_t k = 0;
    while (k < name.size() && i + 2 + k < s.size() && lower(s[i + 2 + k]) == name[k]) ++k;
    if (k == name.size() && (i + 2 + k >= s.size() || !is_alpha(s[i + 2 + k]))) return i;
  }
  return std::string_view::npos;
}

// The end of the tag that opens at `at`: past its '>', quoted values skipped.
std::size_t tag_end(std::string_view s, std::size_t at) {
  char quote = 0;
  for (std::size_t i = at; i < s.size(); ++i) {
    if (quote) {
      if (s[i] == quote) quote = 0;
    } else if (s[i] == '"' || s[i] == '\'') {
      quote = s[i];
    } else if (s[i] == '>') {
      return i + 1;
    }
  }
  return s.size();
}

// ------------------------------------------------------------------- RTF

// A byte of the document's ANSI code page.
char32_t ansi_char(unsigned char b, int codepage) {
  static constexpr char16_t kCp1252High[32] = {
      0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  if (codepage == 1255 && b >= 0xE0 && b <= 0xFA) return 0x05D0 + (b - 0xE0);
  if (b >= 0x80 && b < 0xA0) return kCp1252High[b - 0x80];
  return b;
}

// Destinations that hold no text of the document.
bool is_skipped_destination(std::string_view word) {
  return one_of(word, {"fonttbl",    "colortbl",  "stylesheet", "info",      "pict",       "object",
                       "header",     "headerl",   "headerr",    "headerf",   "footer",     "footerl",
                       "footerr",    "footerf",   "fldinst",    "themedata", "colorschememapping",
                       "datastore",  "latentstyles", "listtable", "listoverridetable", "rsidtbl",
                       "xmlnstbl",   "generator", "pgdsctbl",   "revtbl",    "filetbl",    "mmathPr",
                       "nonshppict", "expandedcolortbl", "bkmkstart", "bkmkend"});
}

char32_t symbol_of(std::string_view word) {
  static constexpr std::pair<std::string_view, char32_t> kSymbols[] = {
      {"emdash", 0x2014},    {"endash", 0x2013},    {"bullet", 0x2022},  {"lquote", 0x2018},
      {"rquote", 0x2019},    {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
      {"enspace", 0x2002},   {"qmspace", 0x2005},   {"zwj", 0x200D},     {"zwnj", 0x200C},
      {"ltrmark", 0x200E},   {"rtlmark", 0x200F},
  };
  for (const auto& [name, cp] : kSymbols)
    if (name == word) return cp;
  return 0;
}

}  // namespace

std::string plain_text_of_html(std::string_view s) {
  TextOut out;
  int pre = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '<') {
      if (s.compare(i, 4, "<!--") == 0) {
        const std::size_t end = s.find("-->", i + 4);
        i = end == std::string_view::npos ? s.size() : end + 3;
        continue;
      }
      const bool closing = i + 1 < s.size() && s[i + 1] == '/';
      const std::size_t name_at = i + (closing ? 2 : 1);
      if (name_at < s.size() && (s[name_at] == '!' || s[name_at] == '?')) {
        i = tag_end(s, name_at);
        continue;
      }
      if (name_at >= s.size() || !is_alpha(s[name_at])) {
        out.character("<");
        ++i;
        continue;
      }
      std::string name;
      for (std::size_t k = name_at; k < s.size() && (is_alpha(s[k]) || is_digit(s[k]) || s[k] == '-' || s[k] == ':'); ++k)
        name.push_back(lower(s[k]));
      i = tag_end(s, name_at);
      if (!closing && is_hidden(name)) {
        const std::size_t end = find_end_tag(s, i, name);
        i = end == std::string_view::npos ? s.size() : tag_end(s, end);
      } else if (name == "br") {
        out.line_break(true);
      } else if (name == "td" || name == "th") {
        if (closing) out.tab();
      } else if (is_block(name)) {
        out.line_break(false);
        if (name == "pre") pre = closing ? std::max(0, pre - 1) : pre + 1;
      }
      continue;
    }
    if (c == '&') {
      if (auto [cp, length] = reference_at(s, i); length > 0) {
        out.code_point(cp);
        i += length;
        continue;
      }
    }
    if (is_space(c)) {
      if (pre == 0) {
        out.space();
      } else if (c == '\n') {
        out.line_break(true);
      } else if (c != '\r') {
        out.character(std::string_view(&s[i], 1));
      }
      ++i;
      continue;
    }
    // One whole character, so that a space owed goes before it.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + i;
    const auto* end = reinterpret_cast<const unsigned char*>(s.data()) + s.size();
    if (const std::size_t length = shell::utf8_sequence_length(p, end)) {
      out.character(s.substr(i, length));
      i += length;
    } else {
      out.code_point(kReplacement);
      i += shell::utf8_bad_length(p, end);
    }
  }
  return out.finish();
}

std::string plain_text_of_rtf(std::string_view s) {
  struct Group {
    bool skip = false;
    int uc = 1;  // fallback characters after each \u
  };
  std::vector<Group> groups{Group{}};
  TextOut out;
  int codepage = 1252;
  int fallback = 0;     // fallback characters still to pass over
  char32_t high = 0;    // a \u high surrogate waiting for its pair
  auto shown = [&] { return !groups.back().skip; };
  auto text = [&](char32_t cp) {
    if (fallback > 0) {
      --fallback;
      return;
    }
    if (shown()) out.code_point(cp);
  };
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '{' || c == '}') {
      if (c == '{') groups.push_back(groups.back());
      else if (groups.size() > 1) groups.pop_back();
      fallback = 0;
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      text(ansi_char(static_cast<unsigned char>(c), codepage));
      ++i;
      continue;
    }
    if (i + 1 >= s.size()) break;
    const char n = s[i + 1];
    if (!is_alpha(n)) {
      i += 2;
      if (n == '\'') {
        int value = 0, digits = 0;
        for (; digits < 2 && i < s.size(); ++digits, ++i) {
          const char h = lower(s[i]);
          const int d = is_digit(h) ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
          if (d < 0) break;
          value = value * 16 + d;
        }
        if (digits > 0) text(ansi_char(static_cast<unsigned char>(value), codepage));
      } else if (n == '*') {
        groups.back().skip = true;
      } else if (n == '\\' || n == '{' || n == '}') {
        text(static_cast<unsigned char>(n));
      } else if (n == '~') {
        text(0xA0);
      } else if (n == '_') {
        text(0x2011);
      } else if (n == '\n' || n == '\r') {
        if (shown()) out.line_break(true);
      }
      continue;
    }
    // A control word: letters, an optional signed number, one optional space.
    std::size_t k = i + 1;
    while (k < s.size() && is_alpha(s[k])) ++k;
    const std::string_view word = s.substr(i + 1, k - i - 1);
    bool has_param = false;
    bool negative = false;
    long param = 0;
    if (k < s.size() && s[k] == '-' && k + 1 < s.size() && is_digit(s[k + 1])) {
      negative = true;
      ++k;
    }
    while (k < s.size() && is_digit(s[k])) {
      has_param = true;
      param = std::min<long>(param * 10 + (s[k] - '0'), 1L << 30);
      ++k;
    }
    if (negative) param = -param;
    if (k < s.size() && s[k] == ' ') ++k;
    i = k;

    if (word == "u" && has_param) {
      const char32_t unit = static_cast<char32_t>(param < 0 ? param + 65536 : param) & 0xFFFF;
      fallback = 0;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        high = unit;
      } else if (unit >= 0xDC00 && unit <= 0xDFFF && high) {
        text(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        high = 0;
      } else {
        high = 0;
        text(unit);
      }
      fallback = groups.back().uc;
    } else if (word == "uc") {
      groups.back().uc = has_param ? static_cast<int>(std::max(0L, param)) : 1;
    } else if (word == "ansicpg" && has_param) {
      codepage = static_cast<int>(param);
    } else if (word == "bin" && has_param) {
      i = std::min(s.size(), i + static_cast<std::size_t>(std::max(0L, param)));
    } else if (is_skipped_destination(word)) {
      groups.back().skip = true;
    } else if (one_of(word, {"par", "line", "sect", "page", "row"})) {
      if (shown()) out.line_break(true);
    } else if (word == "tab" || word == "cell") {
      if (shown()) out.tab();
    } else if (char32_t cp = symbol_of(word)) {
      text(cp);
    }
  }
  return out.finish();
}

}  // namespace clipboard
