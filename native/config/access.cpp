#include "config/access.h"

#include <stdexcept>

namespace config {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

std::string refusal(std::string_view key) {
  return "Command " + std::string(key) + " not allowed by the access table";
}

bool any_matches(const std::vector<Glob>& patterns, std::string_view label) {
  for (const auto& g : patterns)
    if (g.matches(label)) return true;
  return false;
}

bool grant_fits(const CommandGrant& g, const CallSite& call) {
  if (g.origin.local != call.local) return false;
  if (!g.origin.local && !(g.origin.remote_url && g.origin.remote_url->matches(call.url)))
    return false;
  return any_matches(g.webview_patterns, call.webview) ||
         any_matches(g.window_patterns, call.window);
}

// The id between "plugin:" and "|".
std::string_view plugin_id(std::string_view key) {
  key.remove_prefix(kPluginPrefix.size());
  return key.substr(0, key.find('|'));
}

template <class F>
bool any_value(const std::vector<shell::Json>& a, const std::vector<shell::Json>& b, F&& f) {
  for (const auto& v : a)
    if (f(v)) return true;
  for (const auto& v : b)
    if (f(v)) return true;
  return false;
}

// A string value, or the string under `field` of a map value.
std::optional<std::string> pattern_of(const shell::Json& v, const char* field) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_object() && v.contains(field) && v[field].is_string()) return v[field].get<std::string>();
  return std::nullopt;
}

// Lexically resolves "." and ".." of an absolute path; nullopt otherwise.
std::optional<std::string> normalized_absolute(std::string_view path) {
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos)
    return std::nullopt;
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view seg = path.substr(pos, end - pos);
    if (seg == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    pos = end + 1;
  }
  std::string out;
  for (auto p : parts) {
    out += '/';
    out += p;
  }
  return out.empty() ? "/" : out;
}

}  // namespace

CommandGrant make_grant(GrantOrigin origin, std::initializer_list<std::string_view> windows,
                        std::initializer_list<std::string_view> webviews,
                        std::optional<std::uint64_t> scope_id) {
  auto compile_all = [](std::initializer_list<std::string_view> patterns) {
    std::vector<Glob> out;
    for (auto p : patterns) {
      auto g = Glob::compile(p);
      if (!g) throw std::runtime_error("invalid label pattern \"" + std::string(p) + "\"");
      out.push_back(std::move(*g));
    }
    return out;
  };
  return CommandGrant{std::move(origin), compile_all(windows), compile_all(webviews), scope_id};
}

Admission admit(const AccessTable& table, const CallSite& call) {
  Admission result;
  if (table.denied_commands.contains(call.key)) {
    result.error = refusal(call.key);
    return result;
  }
  auto it = table.allowed_commands.find(call.key);
  if (it == table.allowed_commands.end() || !call.key.starts_with(kPluginPrefix)) {
    result.error = refusal(call.key);
    return result;
  }
  bool selected = false;
  for (const CommandGrant& g : it->second) {
    if (!grant_fits(g, call)) continue;
    selected = true;
    if (!g.scope_id) continue;
    auto scope = table.command_scopes.find(*g.scope_id);
    if (scope == table.command_scopes.end()) continue;
    auto& s = result.scopes;
    s.command_allow.insert(s.command_allow.end(), scope->second.allow.begin(), scope->second.allow.end());
    s.command_deny.insert(s.command_deny.end(), scope->second.deny.begin(), scope->second.deny.end());
  }
  if (!selected) {
    result.scopes = {};
    result.error = refusal(call.key);
    return result;
  }
  if (auto global = table.global_scopes.find(plugin_id(call.key));
      global != table.global_scopes.end()) {
    result.scopes.global_allow = global->second.allow;
    result.scopes.global_deny = global->second.deny;
  }
  result.admitted = true;
  return result;
}

shell::AdmitFn admission_rule(std::shared_ptr<const AccessTable> table) {
  return [table = std::move(table)](std::string_view key, std::string_view window,
                                    std::string_view webview, const shell::CallOrigin& origin) {
    return admit(*table, CallSite{key, window, webview, origin.local, origin.url});
  };
}

bool http_url_allowed(const shell::CallScopes& scopes, std::string_view url) {
  auto parsed = parse_url(url);
  if (!parsed) return false;
  auto fits = [&](const shell::Json& v) {
    auto text = pattern_of(v, "url");
    if (!text) return false;
    auto pattern = UrlPattern::compile(*text);
    return pattern && pattern->matches(*parsed);
  };
  // A deny value that cannot be read refuses everything rather than nothing.
  auto blocks = [&](const shell::Json& v) {
    auto text = pattern_of(v, "url");
    if (!text) return true;
    auto pattern = UrlPattern::compile(*text);
    return !pattern || pattern->matches(*parsed);
  };
  if (any_value(scopes.command_deny, scopes.global_deny, blocks)) return false;
  return any_value(scopes.command_allow, scopes.global_allow, fits);
}

bool program_allowed(const shell::CallScopes& scopes, std::string_view name, bool sidecar,
                     const std::vector<std::string>& args) {
  auto names_it = [&](const shell::Json& v) {
    return v.is_object() && v.contains("name") && v["name"].is_string() &&
           v["name"].get<std::string>() == name;
  };
  auto fits = [&](const shell::Json& v) {
    if (!names_it(v)) return false;
    bool entry_sidecar = v.contains("sidecar") && v["sidecar"].is_boolean() && v["sidecar"].get<bool>();
    if (entry_sidecar != sidecar) return false;
    if (!v.contains("args")) return args.empty();
    const auto& a = v["args"];
    if (a.is_boolean()) return a.get<bool>() || args.empty();
    if (!a.is_array() || a.size() != args.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i)
      if (!a[i].is_string() || a[i].get<std::string>() != args[i]) return false;
    return true;
  };
  auto blocks = [&](const shell::Json& v) {
    return names_it(v) || !(v.is_object() && v.contains("name") && v["name"].is_string());
  };
  if (any_value(scopes.command_deny, scopes.global_deny, blocks)) return false;
  return any_value(scopes.command_allow, scopes.global_allow, fits);
}

bool fs_path_allowed(const shell::CallScopes& scopes, std::string_view path,
                     bool require_literal_leading_dot) {
  auto normal = normalized_absolute(path);
  if (!normal) return false;
  GlobOptions options{.literal_separator = true, .literal_leading_dot = require_literal_leading_dot};
  auto fits = [&](const shell::Json& v) {
    auto text = pattern_of(v, "path");
    if (!text) return false;
    auto glob = Glob::compile(*text);
    return glob && glob->matches(*normal, options);
  };
  auto blocks = [&](const shell::Json& v) {
    auto text = pattern_of(v, "path");
    if (!text) return true;
    auto glob = Glob::compile(*text);
    return !glob || glob->matches(*normal, options);
  };
  if (any_value(scopes.command_deny, scopes.global_deny, blocks)) return false;
  return any_value(scopes.command_allow, scopes.global_allow, fits);
}

}  // namespace config
