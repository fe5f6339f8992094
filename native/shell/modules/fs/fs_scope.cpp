#include "fs_scope.h"

#include <vector>

#include "path_logic.h"

namespace shell::modules {

bool glob_match(std::string_view p, std::string_view s) {
  if (p.empty()) return s.empty();
  if (p.substr(0, 2) == "**") {
    std::string_view rest = p.substr(2);
    // "**/" also stands for no folder at all.
    if (!rest.empty() && rest.front() == '/' && glob_match(rest.substr(1), s)) return true;
    for (std::size_t i = 0; i <= s.size(); ++i)
      if (glob_match(rest, s.substr(i))) return true;
    return false;
  }
  if (p.front() == '*') {
    for (std::size_t i = 0; i <= s.size(); ++i) {
      if (glob_match(p.substr(1), s.substr(i))) return true;
      if (i < s.size() && s[i] == '/') break;
    }
    return false;
  }
  if (s.empty()) return false;
  if (p.front() == '?' ? s.front() != '/' : p.front() == s.front()) return glob_match(p.substr(1), s.substr(1));
  return false;
}

namespace {

// A scope entry is a pattern text or an object {"path": pattern}.
std::vector<std::string> patterns(const std::vector<Json>& values) {
  std::vector<std::string> out;
  for (const auto& v : values) {
    if (v.is_string()) out.push_back(v.get<std::string>());
    else if (v.is_object() && v.contains("path") && v["path"].is_string()) out.push_back(v["path"].get<std::string>());
  }
  return out;
}

bool any_match(const std::vector<std::string>& pats, const std::string& path) {
  for (const auto& p : pats)
    if (glob_match(p, path)) return true;
  return false;
}

}  // namespace

ScopedPath scoped_path(const shell::CallScopes& scopes, const std::string& path) {
  if (!paths::is_absolute(path)) return {{}, "path must be absolute: " + path};
  std::string normal = paths::normalize(path);
  std::vector<Json> allow = scopes.global_allow, deny = scopes.global_deny;
  allow.insert(allow.end(), scopes.command_allow.begin(), scopes.command_allow.end());
  deny.insert(deny.end(), scopes.command_deny.begin(), scopes.command_deny.end());
  if (any_match(patterns(deny), normal) || !any_match(patterns(allow), normal))
    return {{}, "forbidden path: " + path};
  return {normal, {}};
}

}  // namespace shell::modules
