// Bitmap and PNG decoding of clipboard data; whatever decodes must survive
// our PNG encoder unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plugins/clipboard/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  constexpr std::size_t kLimit = 64u << 20;  // stay inside the fuzzer's memory budget
  for (auto decoded : {clipboard::decode_bmp(in, kLimit), clipboard::decode_by_signature(in, kLimit)}) {
    if (!decoded.ok()) {
      if (decoded.error.empty()) std::abort();
      continue;
    }
    const clipboard::Image& img = *decoded.value;
    if (img.pixels.size() != img.row_bytes() * img.height) std::abort();
    std::string png;
    if (auto e = clipboard::encode_png(img, png)) std::abort();
    auto again = clipboard::decode_png(png, kLimit);
    if (!again.ok() || again.value->pixels != img.pixels) std::abort();
  }
  return 0;
}
