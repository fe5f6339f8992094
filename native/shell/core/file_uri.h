#pragma once
// Local file URIs (RFC 8089) to paths, for file lists that other programs
// hand over by the clipboard or by drag and drop.
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The absolute local path that `uri` names, percent-decoded exactly once.
// Accepted: the scheme "file" in any case, an empty authority or
// "localhost" ("file:///p", "file://localhost/p") or none ("file:/p").
// Refused (nullopt): other hosts, relative or empty paths, other schemes,
// a query or fragment, malformed escapes, and a decoded path holding NUL or
// bytes that are not UTF-8.
std::optional<std::string> file_uri_to_path(std::string_view uri);

}  // namespace shell
