#pragma once
// The checks behind every scope of the program: the file-system module's and
// the asset protocol's path scope (and the folders the SQL module may move a
// damaged database out of), the HTTP client's URL scope, the program
// runner's scope and the rule for links handed to the desktop. Everything
// that guards one of these asks here; nothing else decides.
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/plugin.h"

namespace shell::scope {

// Scope values: deny values win over allow values, command and global scopes
// count alike, and without an allow value nothing is admitted. A deny value
// that cannot be read refuses everything rather than nothing.

// ---- paths ------------------------------------------------------------------

struct PathRules {
  // A name's leading "." is matched only by a literal "." in the pattern.
  bool literal_leading_dot = false;
};

struct PathCheck {
  std::string path;   // the normalized absolute path, when admitted
  std::string error;  // the refusal, when not
  bool ok() const { return error.empty(); }
};

// Values are glob patterns, as strings or {"path": pattern}; "*" and "?" stay
// inside one name, "**" spans folders. Only absolute paths are admitted, and
// only after "." and ".." are resolved, so ".." cannot walk around a deny.
PathCheck check_path(const CallScopes& scopes, std::string_view path, PathRules rules = {});

// The check above with one folder as the whole scope: `path` is admitted
// only inside `folder` (an absolute path, taken literally).
PathCheck check_path_inside(std::string_view folder, std::string_view path);

// `path` inside one of `folders`, both as written and once the links of the
// folders on its way are followed, so that a link cannot lead out of them.
// Folders that are empty or not absolute hold nothing.
PathCheck check_real_path_inside(const std::vector<std::string>& folders, std::string_view path);

// ---- HTTP -------------------------------------------------------------------

// Values are {"url": pattern} or a pattern string. A client checks the URL of
// the request a call names, requests the canonical form of parse_url, and must
// not follow a redirect to a URL that this check refuses.
bool http_url_allowed(const CallScopes& scopes, std::string_view url);

// ---- programs ---------------------------------------------------------------

// Values are {"name", "sidecar", "args"}: "args" true admits any arguments,
// false or missing none, a list exactly as many, each a fixed text or
// {"validator": regex} that the whole argument must match. Empty when the
// program may run; otherwise the refusal.
std::string check_program(const CallScopes& scopes, std::string_view program, bool sidecar,
                          const std::vector<std::string>& args);

// ---- links ------------------------------------------------------------------

// Empty when `link` may be handed to the desktop: an http or https URL with a
// host, or a mailto address. Otherwise the refusal text.
std::string check_link(std::string_view link);

}  // namespace shell::scope
