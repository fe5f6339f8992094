// Choosing a decoder, pixel conversion, previews, content naming and saving.
#include "plugins/clipboard/image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "plugins/clipboard/formats.h"
#include "plugins/clipboard/image_detail.h"
#include "shell/core/atomic_file.h"
#include "shell/core/siphash.h"

namespace clipboard {

namespace detail {

std::string size_refusal(std::uint64_t w, std::uint64_t h, std::uint64_t pixel_bytes, size_t limit) {
  if (w == 0 || h == 0) return {};
  if (!shell::image_size_allowed(w, h)) return image_too_large_text(w, h);
  std::uint64_t row = w * pixel_bytes;
  if (row / pixel_bytes != w || row > limit / h) return "Memory limit exceeded";
  return {};
}

}  // namespace detail

namespace {

std::string lower_extension(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

Result<Image> decode_by_signature(std::string_view bytes, size_t limit) {
  if (bytes.substr(0, detail::kPngSignature.size()) == detail::kPngSignature) return decode_png(bytes, limit);
  if (bytes.substr(0, 2) == "BM") return decode_bmp(bytes, limit);
  return Result<Image>::failure("The image format could not be determined");
}

Result<Image> decode_image_file(const std::string& path, size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Result<Image>::failure(io_error_text(errno));
  std::string data;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return Result<Image>::failure(io_error_text(EISDIR));
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int e = errno;
      ::close(fd);
      return Result<Image>::failure(io_error_text(e));
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  const std::string ext = lower_extension(path);
  if (ext == "png") return decode_png(data, limit);
  if (ext == "bmp" || ext == "dib") return decode_bmp(data, limit);
  static const struct {
    const char* ext;
    const char* name;
  } kKnown[] = {{"jpg", "Jpeg"}, {"jpeg", "Jpeg"}, {"gif", "Gif"}, {"webp", "WebP"}, {"tif", "Tiff"},
                {"tiff", "Tiff"}, {"ico", "Ico"},  {"tga", "Tga"},   {"avif", "Avif"}, {"qoi", "Qoi"},
                {"pnm", "Pnm"},  {"pbm", "Pnm"},  {"pgm", "Pnm"},   {"ppm", "Pnm"},   {"hdr", "Hdr"},
                {"exr", "OpenExr"}, {"dds", "Dds"}};
  for (const auto& k : kKnown) {
    if (ext == k.ext) return Result<Image>::failure(std::string("The image format ") + k.name + " is not supported");
  }
  return Result<Image>::failure("The image format could not be determined");
}

namespace {

// `count` pixels from pixel `first` on, of any decoded type, as 8-bit RGBA.
void to_rgba8_pixels(const Image& image, size_t first, size_t count, std::uint8_t* out) {
  const int ch = image.channels;
  if (image.depth == 8) {
    const std::uint8_t* s = image.pixels.data() + first * ch;
    switch (ch) {
      case 4: std::memcpy(out, s, count * 4); break;
      case 3:
        for (size_t i = 0; i < count; ++i, s += 3, out += 4) out[0] = s[0], out[1] = s[1], out[2] = s[2], out[3] = 255;
        break;
      case 2:
        for (size_t i = 0; i < count; ++i, s += 2, out += 4) out[0] = out[1] = out[2] = s[0], out[3] = s[1];
        break;
      default:
        for (size_t i = 0; i < count; ++i, ++s, out += 4) out[0] = out[1] = out[2] = s[0], out[3] = 255;
        break;
    }
    return;
  }
  for (size_t i = 0; i < count; ++i, out += 4) {
    std::uint8_t c[4];
    for (int k = 0; k < ch; ++k) {
      std::uint16_t v;
      std::memcpy(&v, image.pixels.data() + ((first + i) * ch + k) * 2, 2);
      c[k] = static_cast<std::uint8_t>((v * 255u + 32767u) / 65535u);
    }
    switch (ch) {
      case 1: out[0] = out[1] = out[2] = c[0]; out[3] = 255; break;
      case 2: out[0] = out[1] = out[2] = c[0]; out[3] = c[1]; break;
      case 3: out[0] = c[0]; out[1] = c[1]; out[2] = c[2]; out[3] = 255; break;
      default: std::memcpy(out, c, 4); break;
    }
  }
}

}  // namespace

Image to_rgba8(const Image& image) {
  if (image.channels == 4 && image.depth == 8) return image;
  Image out;
  out.width = image.width;
  out.height = image.height;
  out.channels = 4;
  out.depth = 8;
  const size_t n = size_t{image.width} * image.height;
  out.pixels.resize(n * 4);
  to_rgba8_pixels(image, 0, n, out.pixels.data());
  return out;
}

Size thumbnail_size(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) return {1, 1};
  const double bw = width / 10, bh = height / 10;
  const double scale = std::min(bw / width, bh / height);
  auto side = [&](std::uint32_t v) {
    return static_cast<std::uint32_t>(std::max(1.0, std::round(v * scale)));
  };
  return {side(width), side(height)};
}

Image area_average(const Image& image, Size to) {
  Image out;
  out.width = to.width;
  out.height = to.height;
  out.channels = image.channels;
  out.depth = image.depth;
  out.pixels.resize(out.row_bytes() * out.height);
  const float rx = static_cast<float>(image.width) / static_cast<float>(to.width);
  const float ry = static_cast<float>(image.height) / static_cast<float>(to.height);
  auto span = [](std::uint32_t i, float r, std::uint32_t n) {
    std::uint32_t a = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::ceil(i * r)), n - 1);
    std::uint32_t b = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::ceil((i + 1) * r)), n);
    return std::pair{a, std::max(b, a + 1)};
  };
  const bool wide = image.depth == 16;
  const std::uint64_t max = wide ? 65535 : 255;
  const int ch = image.channels;
  std::vector<std::uint64_t> sums(size_t{to.width} * ch);
  for (std::uint32_t ty = 0; ty < to.height; ++ty) {
    auto [y0, y1] = span(ty, ry, image.height);
    std::fill(sums.begin(), sums.end(), 0);
    std::vector<std::uint32_t> cols(to.width);
    for (std::uint32_t y = y0; y < y1; ++y) {
      const std::uint8_t* row = image.pixels.data() + image.row_bytes() * y;
      for (std::uint32_t tx = 0; tx < to.width; ++tx) {
        auto [x0, x1] = span(tx, rx, image.width);
        std::uint64_t* acc = sums.data() + size_t{tx} * ch;
        for (std::uint32_t x = x0; x < x1; ++x) {
          for (int k = 0; k < ch; ++k) {
            if (wide) {
              std::uint16_t v;
              std::memcpy(&v, row + (size_t{x} * ch + k) * 2, 2);
              acc[k] += v;
            } else {
              acc[k] += row[size_t{x} * ch + k];
            }
          }
        }
        cols[tx] = x1 - x0;
      }
    }
    std::uint8_t* dst = out.pixels.data() + out.row_bytes() * ty;
    for (std::uint32_t tx = 0; tx < to.width; ++tx) {
      const std::uint64_t count = std::uint64_t{cols[tx]} * (y1 - y0);
      for (int k = 0; k < ch; ++k) {
        std::uint64_t v = std::min(max, (sums[size_t{tx} * ch + k] + count / 2) / count);
        if (wide) {
          auto v16 = static_cast<std::uint16_t>(v);
          std::memcpy(dst + (size_t{tx} * ch + k) * 2, &v16, 2);
        } else {
          dst[size_t{tx} * ch + k] = static_cast<std::uint8_t>(v);
        }
      }
    }
  }
  return out;
}

namespace {

shell::SipHash13 sized_hash(const Image& image) {
  shell::SipHash13 hash(0, 0);
  unsigned char size[8];
  for (int k = 0; k < 4; ++k) {
    size[k] = static_cast<unsigned char>((image.width >> (8 * k)) & 0xFF);
    size[4 + k] = static_cast<unsigned char>((image.height >> (8 * k)) & 0xFF);
  }
  hash.update(size, sizeof size);
  return hash;
}

// `count` pixels of a 16-bit image from pixel `first` on, as 16-bit RGBA
// with each sample little-endian.
void to_rgba16_le_pixels(const Image& image, size_t first, size_t count, std::uint8_t* out) {
  const int ch = image.channels;
  for (size_t i = 0; i < count; ++i, out += 8) {
    std::uint16_t c[4];
    std::memcpy(c, image.pixels.data() + (first + i) * ch * 2, size_t{2} * ch);
    std::uint16_t rgba[4];
    switch (ch) {
      case 1: rgba[0] = rgba[1] = rgba[2] = c[0]; rgba[3] = 65535; break;
      case 2: rgba[0] = rgba[1] = rgba[2] = c[0]; rgba[3] = c[1]; break;
      case 3: rgba[0] = c[0]; rgba[1] = c[1]; rgba[2] = c[2]; rgba[3] = 65535; break;
      default: std::memcpy(rgba, c, sizeof rgba); break;
    }
    for (int k = 0; k < 4; ++k) {
      out[2 * k] = static_cast<std::uint8_t>(rgba[k] & 0xFF);
      out[2 * k + 1] = static_cast<std::uint8_t>(rgba[k] >> 8);
    }
  }
}

// The size, then the pixels as `convert` gives them, `kBytes` a pixel, span
// by span: no second copy of the picture.
template <size_t kBytes, class Convert>
std::uint64_t hash_converted(const Image& image, Convert convert) noexcept {
  shell::SipHash13 hash = sized_hash(image);
  const size_t n = size_t{image.width} * image.height;
  constexpr size_t kSpan = 8192 / kBytes;
  std::uint8_t span[kSpan * kBytes];
  for (size_t at = 0; at < n; at += kSpan) {
    const size_t count = std::min(kSpan, n - at);
    convert(image, at, count, span);
    hash.update(span, count * kBytes);
  }
  return hash.finish();
}

}  // namespace

std::uint64_t rgba8_content_hash(const Image& image) noexcept {
  if (image.channels == 4 && image.depth == 8) {
    shell::SipHash13 hash = sized_hash(image);
    hash.update(image.pixels.data(), size_t{image.width} * image.height * 4);
    return hash.finish();
  }
  return hash_converted<4>(image, to_rgba8_pixels);
}

std::uint64_t content_hash(const Image& image) noexcept {
  if (image.depth != 16) return rgba8_content_hash(image);
  return hash_converted<8>(image, to_rgba16_le_pixels);
}

std::uint64_t png_content_hash(std::string_view png) noexcept {
  shell::SipHash13 hash(0, 0);
  unsigned char size[8];
  for (int k = 0; k < 8; ++k) size[k] = static_cast<unsigned char>((std::uint64_t{png.size()} >> (8 * k)) & 0xFF);
  hash.update(size, sizeof size);
  hash.update(png.data(), png.size());
  return hash.finish();
}

bool same_picture(const Image& a, const Image& b) noexcept {
  return a.width == b.width && a.height == b.height && a.channels == b.channels && a.depth == b.depth &&
         a.pixels.size() == b.pixels.size() &&
         (a.pixels.empty() || std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size()) == 0);
}

std::string image_file_name(std::uint64_t hash) { return std::to_string(hash) + ".png"; }

std::optional<std::string> create_folder_all(const std::string& path) {
  if (path.empty()) return io_error_text(ENOENT);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return std::nullopt;
  size_t pos = 0;
  for (;;) {
    pos = path.find('/', pos + 1);
    std::string part = path.substr(0, pos);
    if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0) {
      int e = errno;
      if (e != EEXIST) return io_error_text(e);
      // A link in the way that leads through a file (or round in a loop) says
      // so; one that leads nowhere reads as the mkdir failure it caused.
      if (::stat(part.c_str(), &st) != 0) return io_error_text(errno == ENOENT ? EEXIST : errno);
      if (!S_ISDIR(st.st_mode)) {
        // A file in the way reads as the mkdir failure it caused.
        return io_error_text(pos == std::string::npos ? EEXIST : ENOTDIR);
      }
    }
    if (pos == std::string::npos) return std::nullopt;
  }
}

std::string join_path(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::optional<std::string> write_file_atomic(const std::string& path, std::string_view data) {
  auto failure = shell::replace_file(path, [data](int fd) { return shell::write_all(fd, data); });
  if (!failure) return std::nullopt;
  return io_error_text(failure->error);
}

}  // namespace clipboard
