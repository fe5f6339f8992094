#pragma once
// What the PNG and BMP decoders share with the rest of the image code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace clipboard::detail {

inline constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// Why an image of this size is not decoded, or empty when it may be. Told
// from the header, before any pixel memory is taken.
std::string size_refusal(std::uint64_t w, std::uint64_t h, std::uint64_t pixel_bytes, size_t limit);

}  // namespace clipboard::detail
