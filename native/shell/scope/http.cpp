#include "shell/scope/checks.h"
#include "shell/scope/url.h"
#include "shell/scope/values.h"

namespace shell::scope {

bool http_url_allowed(const CallScopes& scopes, std::string_view url) {
  auto parsed = parse_url(url);
  if (!parsed) return false;
  auto pattern_in = [](const Json& v) -> std::optional<UrlPattern> {
    auto text = pattern_of(v, "url");
    return text ? UrlPattern::compile(*text) : std::nullopt;
  };
  auto fits = [&](const Json& v) {
    auto pattern = pattern_in(v);
    return pattern && pattern->matches(*parsed);
  };
  auto blocks = [&](const Json& v) {
    auto pattern = pattern_in(v);
    return !pattern || pattern->matches(*parsed);
  };
  return !any_deny(scopes, blocks) && any_allow(scopes, fits);
}

}  // namespace shell::scope
