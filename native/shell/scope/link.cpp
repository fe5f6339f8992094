#include <algorithm>
#include <cctype>

#include "shell/scope/checks.h"

namespace shell::scope {
namespace {

bool is_scheme(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

// The host of "//[user@]host[:port]…", empty when there is none or the port is not a number.
std::string_view web_host(std::string_view rest) {
  if (!rest.starts_with("//")) return {};
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority, port;
  if (authority.starts_with('[')) {
    auto close = authority.find(']');
    if (close == std::string_view::npos) return {};
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty() && !after.starts_with(':')) return {};
    if (!after.empty()) port = after.substr(1);
    if (host.size() <= 2) return {};
  } else if (auto c = authority.rfind(':'); c != std::string_view::npos) {
    host = authority.substr(0, c);
    port = authority.substr(c + 1);
  }
  if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) || port.size() > 5)
    return {};
  return host;
}

}  // namespace

std::string check_link(std::string_view link) {
  auto refuse = [&](const std::string& why) { return "refusing to open \"" + std::string(link) + "\": " + why; };
  for (unsigned char c : link)
    if (c <= 0x20 || c == 0x7f) return refuse("a link may not hold spaces or control characters");
  auto colon = link.find(':');
  if (colon == std::string_view::npos || !is_scheme(link.substr(0, colon)))
    return refuse("it is not a link; only http, https and mailto links are opened");
  std::string scheme(link.substr(0, colon));
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme == "mailto") return colon + 1 < link.size() ? "" : refuse("the mail address is empty");
  if (scheme != "http" && scheme != "https")
    return refuse("links of the scheme \"" + scheme + ":\" are not opened; only http, https and mailto links are");
  return web_host(link.substr(colon + 1)).empty() ? refuse("it is not a valid web address") : "";
}

}  // namespace shell::scope
