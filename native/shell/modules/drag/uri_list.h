#pragma once
// The file URIs that a file drop (text/uri-list) carries.
#include <optional>
#include <string>
#include <vector>

namespace shell::modules {

// file:// URIs of absolute paths, percent-encoded; the error text when a path is not absolute.
std::optional<std::string> file_uris(const std::vector<std::string>& paths, std::vector<std::string>& out);

}  // namespace shell::modules
