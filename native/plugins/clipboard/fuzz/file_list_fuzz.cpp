// File-list parsing (text/uri-list and copied-files forms), HTML decoding
// and the path → URI → path round trip.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/clipboard/formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  (void)clipboard::parse_uri_list(in);
  (void)clipboard::parse_gnome_copied_files(in);
  (void)clipboard::html_to_utf8(in);

  // Any absolute path without line breaks comes back as it went out.
  std::string path = "/" + std::string(in);
  if (path.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return 0;
  if (path.find('\0') != std::string::npos || !clipboard::is_valid_utf8(path)) return 0;
  auto back = clipboard::parse_uri_list(clipboard::uri_list_from_paths({path}));
  if (back.paths != std::vector<std::string>{path}) std::abort();
  (void)clipboard::dropfiles_block({path});
  return 0;
}
