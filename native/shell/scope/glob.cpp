#include "shell/scope/glob.h"

namespace shell::scope {

std::optional<Glob> Glob::compile(std::string_view p) {
  Glob g;
  g.pattern_ = std::string(p);
  for (std::size_t i = 0; i < p.size();) {
    char c = p[i];
    if (c == '*') {
      std::size_t run = 0;
      while (i + run < p.size() && p[i + run] == '*') ++run;
      if (run == 1) {
        g.tokens_.push_back({Kind::AnySeq});
      } else if (run == 2) {
        bool starts = i == 0 || p[i - 1] == '/';
        bool ends = i + 2 == p.size() || p[i + 2] == '/';
        if (!starts || !ends) return std::nullopt;
        g.tokens_.push_back({Kind::Recursive});
      } else {
        return std::nullopt;
      }
      i += run;
    } else if (c == '?') {
      g.tokens_.push_back({Kind::AnyChar});
      ++i;
    } else if (c == '[') {
      Token t{Kind::Class};
      std::size_t j = i + 1;
      if (j < p.size() && p[j] == '!') {
        t.negated = true;
        ++j;
      }
      bool first = true;
      while (j < p.size() && (first || p[j] != ']')) {
        char lo = p[j];
        if (j + 2 < p.size() && p[j + 1] == '-' && p[j + 2] != ']') {
          char hi = p[j + 2];
          if (static_cast<unsigned char>(hi) < static_cast<unsigned char>(lo)) return std::nullopt;
          t.ranges.emplace_back(lo, hi);
          j += 3;
        } else {
          t.ranges.emplace_back(lo, lo);
          ++j;
        }
        first = false;
      }
      if (j >= p.size()) return std::nullopt;  // no closing "]"
      g.tokens_.push_back(std::move(t));
      i = j + 1;
    } else {
      g.tokens_.push_back({Kind::Char, c});
      ++i;
    }
  }
  return g;
}

bool Glob::class_has(const Token& t, char c) const {
  auto u = static_cast<unsigned char>(c);
  bool in = false;
  for (auto [lo, hi] : t.ranges)
    if (u >= static_cast<unsigned char>(lo) && u <= static_cast<unsigned char>(hi)) in = true;
  return in != t.negated;
}

bool Glob::matches(std::string_view text, GlobOptions options) const {
  // "*" alone, the pattern of every grant, needs no search.
  if (tokens_.size() == 1 && tokens_[0].kind == Kind::AnySeq && !options.literal_separator &&
      !(options.literal_leading_dot && text.starts_with('.')))
    return true;
  // Memo of (token, position) results keeps backtracking linear in practice.
  std::vector<std::int8_t> memo((tokens_.size() + 1) * (text.size() + 1), -1);
  return match_from(0, 0, text, options, memo);
}

bool Glob::match_from(std::size_t ti, std::size_t si, std::string_view s, GlobOptions o,
                      std::vector<std::int8_t>& memo) const {
  std::int8_t& seen = memo[ti * (s.size() + 1) + si];
  if (seen >= 0) return seen != 0;

  auto at_name_start = [&](std::size_t i) { return i == 0 || s[i - 1] == '/'; };
  auto hidden_at = [&](std::size_t i) {
    return o.literal_leading_dot && i < s.size() && s[i] == '.' && at_name_start(i);
  };
  auto one_char_ok = [&](std::size_t i) {
    return i < s.size() && !(o.literal_separator && s[i] == '/') && !hidden_at(i);
  };

  bool result = false;
  if (ti == tokens_.size()) {
    result = si == s.size();
  } else {
    const Token& t = tokens_[ti];
    switch (t.kind) {
      case Kind::Char:
        result = si < s.size() && s[si] == t.ch && match_from(ti + 1, si + 1, s, o, memo);
        break;
      case Kind::AnyChar:
        result = one_char_ok(si) && match_from(ti + 1, si + 1, s, o, memo);
        break;
      case Kind::Class:
        result = one_char_ok(si) && class_has(t, s[si]) && match_from(ti + 1, si + 1, s, o, memo);
        break;
      case Kind::AnySeq: {
        if (hidden_at(si)) {
          result = match_from(ti + 1, si, s, o, memo);
          break;
        }
        for (std::size_t k = si;; ++k) {
          if (match_from(ti + 1, k, s, o, memo)) {
            result = true;
            break;
          }
          if (k == s.size() || (o.literal_separator && s[k] == '/')) break;
        }
        break;
      }
      case Kind::Recursive: {
        // "**/" stands for zero or more whole names followed by "/"; a final
        // "**" for everything that remains.
        bool slash_follows = ti + 1 < tokens_.size() && tokens_[ti + 1].kind == Kind::Char &&
                             tokens_[ti + 1].ch == '/';
        if (slash_follows) {
          if (match_from(ti + 2, si, s, o, memo)) {
            result = true;
            break;
          }
          for (std::size_t k = si; k < s.size(); ++k) {
            if (hidden_at(k)) break;
            if (s[k] == '/' && match_from(ti + 2, k + 1, s, o, memo)) {
              result = true;
              break;
            }
          }
        } else {
          for (std::size_t k = si; k <= s.size(); ++k) {
            if (match_from(ti + 1, k, s, o, memo)) {
              result = true;
              break;
            }
            if (hidden_at(k)) break;
          }
        }
        break;
      }
    }
  }
  seen = result ? 1 : 0;
  return result;
}

}  // namespace shell::scope
