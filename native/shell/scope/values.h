#pragma once
// How the checks read scope values.
#include <optional>
#include <string>

#include "shell/core/plugin.h"

namespace shell::scope {

// A string value, or the string under `field` of a map value.
inline std::optional<std::string> pattern_of(const Json& v, const char* field) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_object() && v.contains(field) && v[field].is_string()) return v[field].get<std::string>();
  return std::nullopt;
}

template <class F>
bool any_of_values(const std::vector<Json>& a, const std::vector<Json>& b, F&& f) {
  for (const auto& v : a)
    if (f(v)) return true;
  for (const auto& v : b)
    if (f(v)) return true;
  return false;
}

template <class F>
bool any_allow(const CallScopes& s, F&& f) {
  return any_of_values(s.command_allow, s.global_allow, f);
}
template <class F>
bool any_deny(const CallScopes& s, F&& f) {
  return any_of_values(s.command_deny, s.global_deny, f);
}

}  // namespace shell::scope
