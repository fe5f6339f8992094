#pragma once
// Images of the clipboard: decoding (PNG, BMP/DIB), PNG and BMP encoding,
// the thumbnail rule, content naming and saving. No clipboard access here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/clipboard/large_buffer.h"
#include "shell/core/image_limits.h"

namespace clipboard {

// A value or one error text.
template <class T>
struct Result {
  std::optional<T> value;
  std::string error;
  bool ok() const { return value.has_value(); }
  static Result failure(std::string e) { return Result{std::nullopt, std::move(e)}; }
};

// Decoded pixels, rows top to bottom without padding. 16-bit channels are
// stored in the machine's byte order.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t channels = 4;  // 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA
  std::uint8_t depth = 8;     // bits per channel: 8 or 16
  ByteBuffer pixels;

  size_t pixel_bytes() const { return size_t{channels} * (depth / 8); }
  size_t row_bytes() const { return pixel_bytes() * width; }
};

// Decoding stops before allocating more than this for one image.
inline constexpr size_t kDecodeLimit = 512u * 1024 * 1024;
using shell::image_too_large_text;
using shell::kMaxImagePixels;

Result<Image> decode_png(std::string_view bytes, size_t limit = kDecodeLimit);
// A BMP file ("BM" header) or a bare device-independent bitmap that starts
// with its information header.
Result<Image> decode_bmp(std::string_view bytes, size_t limit = kDecodeLimit);
// The format told by the leading signature bytes (PNG or BMP).
Result<Image> decode_by_signature(std::string_view bytes, size_t limit = kDecodeLimit);
// The decoder picked by the file name's extension, letter case ignored;
// the content is not sniffed.
Result<Image> decode_image_file(const std::string& path, size_t limit = kDecodeLimit);

Image to_rgba8(const Image& image);

// PNG with fast deflate and a filter chosen per row, appended to `out`.
// Returns the encoder's error text on failure.
std::optional<std::string> encode_png(const Image& image, std::string& out);
// BMP file: 14-byte file header, 108-byte V4 header, 32-bit BI_BITFIELDS
// pixels bottom-up, sRGB. `rgba` must be 8-bit RGBA.
std::string encode_bmp(const Image& rgba);

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Size&) const = default;
};
// Fits the image into a box of a tenth of each side, keeping proportions;
// never smaller than 1x1.
Size thumbnail_size(std::uint32_t width, std::uint32_t height);
// Area-averaging reduction, channel by channel, in the image's own type.
Image area_average(const Image& image, Size to);

// The name of a picture: SipHash-1-3 with the zero key over its width and
// height (u32, little-endian) followed by its pixels as RGBA rows at their
// own depth (16-bit samples little-endian). The same picture in any colour
// type gives one name; pictures that differ anywhere, in the low bits of a
// 16-bit sample too, get their own.
std::uint64_t content_hash(const Image& image) noexcept;
// The names pictures were given before: the hash above over the pixels as
// 8-bit RGBA rows, and SipHash-1-3 over the length (u64, little-endian) and
// the bytes of the picture's PNG encoding. Older rows name their files so.
std::uint64_t rgba8_content_hash(const Image& image) noexcept;
std::uint64_t png_content_hash(std::string_view png) noexcept;
std::string image_file_name(std::uint64_t hash);
// The same size, colour type and pixels.
bool same_picture(const Image& a, const Image& b) noexcept;

// The folder and its missing parents; an existing folder is fine. Returns
// the file-system error text on failure.
std::optional<std::string> create_folder_all(const std::string& path);
// Joins with "/" unless the folder already ends with one.
std::string join_path(const std::string& folder, const std::string& name);
// Writes through a temporary file in the same folder, synced, then renamed
// over `path`, so a reader never sees a half-written image.
std::optional<std::string> write_file_atomic(const std::string& path, std::string_view data);

}  // namespace clipboard
