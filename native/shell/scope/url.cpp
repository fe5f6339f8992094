#include "shell/scope/url.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace shell::scope {
namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool valid_scheme(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

bool valid_host(std::string_view h) {
  if (h.empty()) return false;
  if (h.front() == '[') {
    if (h.size() < 3 || h.back() != ']') return false;
    return std::all_of(h.begin() + 1, h.end() - 1, [](char c) {
      return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
    });
  }
  return std::all_of(h.begin(), h.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
  });
}

bool is_dot(std::string_view seg) { return seg == "." || lowered(seg) == "%2e"; }
bool is_dot_dot(std::string_view seg) {
  std::string l = lowered(seg);
  return l == ".." || l == ".%2e" || l == "%2e." || l == "%2e%2e";
}

std::string remove_dot_segments(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t pos = 1;  // past the leading "/"
  bool trailing = false;
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view seg = path.substr(pos, end - pos);
    bool last = end == path.size();
    if (is_dot_dot(seg)) {
      if (!out.empty()) out.pop_back();
      trailing = last;
    } else if (is_dot(seg)) {
      trailing = last;
    } else {
      out.push_back(seg);
      trailing = false;
    }
    pos = end + 1;
  }
  std::string result;
  for (auto seg : out) {
    result += '/';
    result += seg;
  }
  if (trailing || result.empty()) result += '/';
  return result;
}

// "*" matches any run of characters, everything else itself.
bool wildcard_match(std::string_view pat, std::string_view s) {
  std::size_t p = 0, i = 0, star = std::string_view::npos, mark = 0;
  while (i < s.size()) {
    if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = i;
    } else if (p < pat.size() && pat[p] == s[i]) {
      ++p;
      ++i;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

}  // namespace

std::optional<Url> parse_url(std::string_view text) {
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || c == '\\') return std::nullopt;
  }
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || !valid_scheme(text.substr(0, colon))) return std::nullopt;
  Url url;
  url.scheme = lowered(text.substr(0, colon));
  std::string_view rest = text.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return std::nullopt;
  rest.remove_prefix(2);

  std::size_t auth_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, auth_end);
  rest = auth_end == std::string_view::npos ? std::string_view{} : rest.substr(auth_end);
  if (authority.find('@') != std::string_view::npos) return std::nullopt;
  if (std::any_of(authority.begin(), authority.end(),
                  [](char c) { return static_cast<unsigned char>(c) >= 0x80 || c == '%'; }))
    return std::nullopt;

  std::string_view host = authority, port;
  if (!authority.empty() && authority.front() == '[') {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
    }
  } else if (std::size_t c = authority.rfind(':'); c != std::string_view::npos) {
    host = authority.substr(0, c);
    port = authority.substr(c + 1);
  }
  if (!valid_host(host)) return std::nullopt;
  url.host = lowered(host);
  if (!port.empty()) {
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(),
                                        [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    unsigned long n = std::stoul(std::string(port));
    if (n > 65535) return std::nullopt;
    if (default_port(url.scheme) != n) url.port = static_cast<std::uint16_t>(n);
  }

  std::size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  std::size_t q = rest.find('?');
  if (q != std::string_view::npos) {
    url.query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  url.path = rest.empty() ? "/" : remove_dot_segments(rest);
  return url;
}

std::string Url::serialize() const {
  std::string s = scheme + "://" + host;
  if (port) s += ":" + std::to_string(*port);
  s += path;
  if (query) s += "?" + *query;
  if (fragment) s += "#" + *fragment;
  return s;
}

std::optional<UrlPattern> UrlPattern::compile(std::string_view text) {
  UrlPattern p;
  p.text_ = std::string(text);
  std::size_t sep = text.find("://");
  if (sep == std::string_view::npos || sep == 0) return std::nullopt;
  p.scheme_ = lowered(text.substr(0, sep));
  std::string_view rest = text.substr(sep + 3);

  std::size_t auth_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, auth_end);
  rest = auth_end == std::string_view::npos ? std::string_view{} : rest.substr(auth_end);
  std::size_t close = authority.rfind(']');
  std::size_t c = authority.rfind(':');
  if (c != std::string_view::npos && (close == std::string_view::npos || c > close)) {
    p.host_ = lowered(authority.substr(0, c));
    p.port_ = std::string(authority.substr(c + 1));
  } else {
    p.host_ = lowered(authority);
  }
  if (p.host_.empty()) return std::nullopt;
  if (auto def = default_port(p.scheme_); def && p.port_ == std::to_string(*def)) p.port_.clear();

  std::size_t hash = rest.find('#');
  if (hash != std::string_view::npos) {
    p.fragment_ = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  std::size_t q = rest.find('?');
  if (q != std::string_view::npos) {
    p.query_ = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  p.path_ = rest.empty() ? "/" : std::string(rest);
  return p;
}

bool UrlPattern::matches(const Url& url) const {
  std::string port = url.port ? std::to_string(*url.port) : std::string();
  return wildcard_match(scheme_, url.scheme) && wildcard_match(host_, url.host) &&
         wildcard_match(port_, port) && wildcard_match(path_, url.path) &&
         (!query_ || wildcard_match(*query_, url.query.value_or(""))) &&
         (!fragment_ || wildcard_match(*fragment_, url.fragment.value_or("")));
}

bool UrlPattern::matches(std::string_view url) const {
  auto parsed = parse_url(url);
  return parsed && matches(*parsed);
}

}  // namespace shell::scope
