// The HTML description-header scan over arbitrary "HTML Format" data.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plugins/clipboard/formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  if (!clipboard::is_valid_utf8(in)) {
    // Readers reject such data before the scan; the lossy form must be valid.
    if (!clipboard::is_valid_utf8(clipboard::utf8_lossy(in))) std::abort();
    return 0;
  }
  auto part = clipboard::html_from_clipboard(in);
  if (part) {
    if (part->size() > in.size() || in.find(*part) == std::string_view::npos) std::abort();
    if (!clipboard::is_valid_utf8(*part)) std::abort();
  }
  return 0;
}
