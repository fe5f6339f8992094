#include "uri_list.h"

#include <glib.h>

namespace shell::modules {

std::optional<std::string> file_uris(const std::vector<std::string>& paths, std::vector<std::string>& out) {
  for (const auto& p : paths) {
    if (!g_path_is_absolute(p.c_str())) return "not an absolute path: " + p;
    GError* err = nullptr;
    char* uri = g_filename_to_uri(p.c_str(), nullptr, &err);
    if (!uri) {
      std::string m = err ? err->message : "cannot name " + p;
      g_clear_error(&err);
      return m;
    }
    out.emplace_back(uri);
    g_free(uri);
  }
  return std::nullopt;
}

}  // namespace shell::modules
