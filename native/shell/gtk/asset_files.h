#pragma once
// Local files for the pages' asset scheme: asset://localhost/<path> serves
// the file; with "?preview=<edge>" a picture comes scaled to fit a square of
// that edge, so a card never makes its page decode a huge image.
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace shell::gtk {

// Answers `request` with the local file `path` (already checked against
// the asset scope), or with its scaled picture when `preview` is set.
void serve_local_file(WebKitURISchemeRequest* request, const char* path, std::optional<int> preview);

// The edge of "preview=<edge>" in a query, when it is a sensible size.
std::optional<int> preview_edge(const char* query);

}  // namespace shell::gtk
