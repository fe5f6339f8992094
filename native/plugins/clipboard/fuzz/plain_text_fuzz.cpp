// The plain text of arbitrary HTML and RTF: whatever another program puts
// on the clipboard, the text is valid UTF-8 and the reading ends.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plugins/clipboard/formats.h"
#include "plugins/clipboard/plain_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  if (!clipboard::is_valid_utf8(clipboard::plain_text_of_rtf(in))) std::abort();
  // HTML reaches the reading already decoded to UTF-8.
  const std::string html = clipboard::utf8_lossy(in);
  if (!clipboard::is_valid_utf8(clipboard::plain_text_of_html(html))) std::abort();
  return 0;
}
