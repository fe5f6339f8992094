#pragma once
// Path arithmetic on text, with "/" as the separator. No file system access.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::modules::paths {

// "." and ".." resolved, repeated separators removed, no trailing separator
// (except the root). ".." above the root of an absolute path is dropped.
std::string normalize(std::string_view path);
// Non-empty parts joined with "/" and normalized; "." when nothing is left.
std::string join(const std::vector<std::string>& parts);
// Parts applied in turn onto `cwd` (an absolute part starts over), normalized.
std::string resolve(const std::string& cwd, const std::vector<std::string>& parts);
bool is_absolute(std::string_view path);
// Last component, trailing separators ignored; `ext` is cut off when the
// component ends with it and is longer than it.
std::string basename(std::string_view path, std::string_view ext = {});
// The path without its last component: "." for a bare name, "/" for the root.
std::string dirname(std::string_view path);

// The last component split at its last "." (a leading dot does not count).
struct NameParts {
  std::string full;  // "report.final.pdf"
  std::string stem;  // "report.final"
  std::string ext;   // "pdf", "" when none
};
NameParts split_name(std::string_view path);

// $XDG_CONFIG_HOME/user-dirs.dirs: XDG_DOWNLOAD_DIR="$HOME/Downloads" lines,
// keyed by the name between "XDG_" and "_DIR".
std::map<std::string, std::string> parse_user_dirs(std::string_view text, const std::string& home);

}  // namespace shell::modules::paths
