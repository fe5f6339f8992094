#pragma once
// The access table: which page may call which command, with which scopes.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/glob.h"
#include "config/permissions.h"
#include "config/url.h"
#include "shell/core/context.h"
#include "shell/core/plugin.h"

namespace config {

// The kind of page a grant admits: the application's own pages, or remote
// pages whose URL matches a pattern.
struct GrantOrigin {
  bool local = true;
  std::optional<UrlPattern> remote_url;  // set when !local

  static GrantOrigin Local() { return {}; }
  static GrantOrigin Remote(UrlPattern pattern) { return {false, std::move(pattern)}; }
};

struct CommandGrant {
  GrantOrigin origin;
  std::vector<Glob> window_patterns;
  std::vector<Glob> webview_patterns;
  std::optional<std::uint64_t> scope_id;
};

struct ScopeSet {
  std::vector<ScopeValue> allow;
  std::vector<ScopeValue> deny;
};

// Keyed by whole command key, or by plugin or module id for global scopes.
struct AccessTable {
  std::map<std::string, std::vector<CommandGrant>, std::less<>> allowed_commands;
  std::map<std::string, std::vector<CommandGrant>, std::less<>> denied_commands;
  std::map<std::uint64_t, ScopeSet> command_scopes;
  std::map<std::string, ScopeSet, std::less<>> global_scopes;
};

// Compiles the patterns of a grant; a pattern that does not compile throws
// std::runtime_error, which stops the context build.
CommandGrant make_grant(GrantOrigin origin, std::initializer_list<std::string_view> windows,
                        std::initializer_list<std::string_view> webviews,
                        std::optional<std::uint64_t> scope_id = std::nullopt);

// The URL pattern that the HTTP client's scopes admit. Defined once per
// program: the release build and the test programs link different ones.
const char* ai_service_url_pattern();
// The prompt gallery's files, which the HTTP client admits beside the AI service.
const char* gallery_url_pattern();

// Builds this program's table (generated from native/config/access.json).
AccessTable access_table();

struct CallSite {
  std::string_view key;      // "plugin:<id>|<command>"
  std::string_view window;   // label of the calling window
  std::string_view webview;  // label of the calling webview
  bool local = true;         // a page the application serves itself
  std::string_view url;      // the page's URL
};

using Admission = shell::Admission;

// Denied keys are refused first; then an allowed key needs a grant whose
// origin fits the page and whose window or webview pattern fits the caller.
// Keys are compared whole and byte for byte. A refusal names the command.
Admission admit(const AccessTable& table, const CallSite& call);

// The admission rule in the form the shell's dispatcher takes.
shell::AdmitFn admission_rule(std::shared_ptr<const AccessTable> table);

// Scope checks for the modules that receive scopes. Deny values win over
// allow values; with no allow value nothing is admitted.

// HTTP client: values are {"url": pattern} or a pattern string. The client
// checks the URL of the request a call names (fetch its own, the other three
// the request behind their id), requests the canonical form of parse_url, and
// must not follow a redirect to a URL that this check refuses.
bool http_url_allowed(const shell::CallScopes& scopes, std::string_view url);

// Program runner: values are {"name", "sidecar", "args"}; "args" true admits
// any arguments, false none, a list exactly those.
bool program_allowed(const shell::CallScopes& scopes, std::string_view name, bool sidecar,
                     const std::vector<std::string>& args);

// File system: values are glob patterns, as strings or {"path": pattern}.
// Only absolute paths are admitted, after "." and ".." are resolved.
bool fs_path_allowed(const shell::CallScopes& scopes, std::string_view path,
                     bool require_literal_leading_dot = false);

}  // namespace config
