#pragma once
// The file-system module's path scope: glob patterns ("**" any run of
// folders, "*" and "?" inside one name, names that begin with a dot
// included), deny before allow, nothing admitted without an allow entry.
#include <string>
#include <string_view>

#include "shell/core/plugin.h"

namespace shell::modules {

bool glob_match(std::string_view pattern, std::string_view path);

// The normalized absolute form of `path` when the call's scope admits it;
// otherwise `error` is set.
struct ScopedPath {
  std::string path;
  std::string error;
};
ScopedPath scoped_path(const shell::CallScopes& scopes, const std::string& path);

}  // namespace shell::modules
