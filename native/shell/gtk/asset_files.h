#pragma once
// The asset scheme: local files for the pages. asset://localhost/<path>
// serves the file; with "?preview=<edge>" a picture comes scaled to fit a
// square of that edge, so a card never makes its page decode a huge image.
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace shell::gtk {

void serve_asset_file(WebKitURISchemeRequest* request, gpointer);

// The edge of "preview=<edge>" in a query, when it is a sensible size.
std::optional<int> preview_edge(const char* query);

}  // namespace shell::gtk
