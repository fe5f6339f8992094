#pragma once
// Absolute URLs as scopes see them, and the URL patterns that scopes hold.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell::scope {

struct Url {
  std::string scheme;                // lower case
  std::string host;                  // lower case; IPv6 keeps its brackets
  std::optional<std::uint16_t> port; // nullopt: the scheme's default port
  std::string path;                  // dot segments removed; at least "/"
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  // The canonical form; a client must request this, not the original text.
  std::string serialize() const;
};

// Parses an absolute "scheme://host[:port][/path][?query][#fragment]" URL.
// Refuses what a client could read differently from us: credentials,
// backslashes, blanks and control characters, non-ASCII or percent-encoded
// hosts, and ports out of range.
std::optional<Url> parse_url(std::string_view text);

// The subset of URL Pattern syntax that the scopes use: every component is
// literal text in which "*" matches any run of characters. A missing port
// stands for the scheme's default; missing query and fragment match any.
class UrlPattern {
 public:
  static std::optional<UrlPattern> compile(std::string_view pattern);
  bool matches(const Url& url) const;
  bool matches(std::string_view url) const;
  const std::string& pattern() const { return text_; }

 private:
  std::string text_;
  std::string scheme_, host_, port_, path_;
  std::optional<std::string> query_, fragment_;
};

}  // namespace shell::scope
