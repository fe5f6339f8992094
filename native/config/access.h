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

#include "config/permissions.h"
#include "shell/core/context.h"
#include "shell/core/plugin.h"
#include "shell/scope/glob.h"
#include "shell/scope/url.h"

namespace config {

using shell::scope::Glob;
using shell::scope::UrlPattern;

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
  std::string_view plugin;   // its <id>, empty when the key has none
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

// The global scope of module `id` as its calls carry it; empty when it has none.
shell::CallScopes global_scope(const AccessTable& table, std::string_view id);

// The admission rule in the form the shell's dispatcher takes.
shell::AdmitFn admission_rule(std::shared_ptr<const AccessTable> table);

// The modules that receive scopes check them with the rules of
// shell/scope/checks.h.

}  // namespace config
