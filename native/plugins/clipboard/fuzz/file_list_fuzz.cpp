// File-list parsing (text/uri-list and copied-files forms) and the
// path → URI → path round trip.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plugins/clipboard/formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  for (auto& uri : clipboard::parse_uri_list(in)) (void)clipboard::strip_file_scheme(uri);
  (void)clipboard::parse_gnome_copied_files(in);

  // Any absolute path without line breaks comes back as it went out.
  std::string path = "/" + std::string(in);
  if (path.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return 0;
  if (path.find("file://") != std::string::npos) return 0;
  auto back = clipboard::parse_uri_list(clipboard::uri_list_from_paths({path}));
  if (back.size() != 1 || clipboard::strip_file_scheme(back[0]) != path) std::abort();
  (void)clipboard::dropfiles_block({path});
  return 0;
}
