#include <regex>

#include "shell/scope/checks.h"
#include "shell/scope/values.h"

namespace shell::scope {
namespace {

bool names(const Json& e, std::string_view program) {
  return e.is_object() && e.contains("name") && e["name"].is_string() &&
         e["name"].get<std::string>() == program;
}

bool argument_fits(const Json& rule, const std::string& arg) {
  if (rule.is_string()) return rule.get<std::string>() == arg;
  if (!rule.is_object() || !rule.contains("validator") || !rule["validator"].is_string()) return false;
  try {
    return std::regex_match(arg, std::regex(rule["validator"].get<std::string>()));
  } catch (const std::regex_error&) {
    return false;
  }
}

bool entry_admits(const Json& e, std::string_view program, bool sidecar, const std::vector<std::string>& args) {
  if (!names(e, program)) return false;
  bool entry_sidecar = e.contains("sidecar") && e["sidecar"].is_boolean() && e["sidecar"].get<bool>();
  if (entry_sidecar != sidecar) return false;
  const Json rule = e.contains("args") ? e["args"] : Json(false);
  if (rule.is_boolean()) return rule.get<bool>() || args.empty();
  if (!rule.is_array() || rule.size() != args.size()) return false;
  for (std::size_t i = 0; i < args.size(); ++i)
    if (!argument_fits(rule[i], args[i])) return false;
  return true;
}

}  // namespace

std::string check_program(const CallScopes& scopes, std::string_view program, bool sidecar,
                          const std::vector<std::string>& args) {
  auto blocks = [&](const Json& d) { return names(d, program) || !(d.is_object() && d.contains("name") && d["name"].is_string()); };
  if (any_deny(scopes, blocks)) return "program not allowed: " + std::string(program);
  if (any_allow(scopes, [&](const Json& a) { return entry_admits(a, program, sidecar, args); })) return {};
  return "program not allowed by the scope: " + std::string(program) + (sidecar ? " (sidecar)" : "") +
         " with the given arguments";
}

}  // namespace shell::scope
