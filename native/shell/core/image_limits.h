#pragma once
// The largest picture the program decodes, reads from the clipboard, writes
// to it or hands to a page. A small file can hold a huge picture, whose
// pixels would take gigabytes in this process and in the pages.
#include <cstdint>
#include <string>

namespace shell {

inline constexpr std::uint64_t kMaxImagePixels = 100'000'000;

// Whether a picture of this size stays within kMaxImagePixels.
constexpr bool image_size_allowed(std::uint64_t width, std::uint64_t height) {
  return height == 0 || width <= kMaxImagePixels / height;
}

// How a refused picture is reported, wherever it was refused.
inline std::string image_too_large_text(std::uint64_t width, std::uint64_t height) {
  return "Image too large: " + std::to_string(width) + "x" + std::to_string(height) +
         " pixels, more than the limit of " + std::to_string(kMaxImagePixels) + " pixels";
}

}  // namespace shell
