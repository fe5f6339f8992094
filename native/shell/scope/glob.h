#pragma once
// Glob patterns for window and webview labels and file-system scopes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::scope {

struct GlobOptions {
  // "*", "?" and classes never match "/"; only "**" crosses folders.
  bool literal_separator = false;
  // A name's leading "." is matched only by a literal ".".
  bool literal_leading_dot = false;
};

class Glob {
 public:
  // nullopt when the pattern is malformed (an unclosed class, or "**" that
  // is not a whole path component).
  static std::optional<Glob> compile(std::string_view pattern);

  bool matches(std::string_view text, GlobOptions options = {}) const;
  const std::string& pattern() const { return pattern_; }

 private:
  enum class Kind : std::uint8_t { Char, AnyChar, AnySeq, Recursive, Class };
  struct Token {
    Kind kind;
    char ch = 0;                                  // Char
    bool negated = false;                         // Class
    std::vector<std::pair<char, char>> ranges;    // Class, inclusive
  };

  bool match_from(std::size_t ti, std::size_t si, std::string_view text, GlobOptions options,
                  std::vector<std::int8_t>& memo) const;
  bool class_has(const Token& t, char c) const;

  std::string pattern_;
  std::vector<Token> tokens_;
};

}  // namespace shell::scope
