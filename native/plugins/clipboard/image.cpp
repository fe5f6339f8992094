#include "plugins/clipboard/image.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include "plugins/clipboard/formats.h"
#include "plugins/clipboard/hash.h"

namespace clipboard {

namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

std::uint32_t le32(std::string_view s, size_t at) {
  auto b = [&](size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + k])); };
  return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}
std::uint16_t le16(std::string_view s, size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                    (static_cast<unsigned char>(s[at + 1]) << 8));
}
void put_le32(std::string& s, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}
void put_le16(std::string& s, std::uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

bool over_limit(std::uint64_t w, std::uint64_t h, std::uint64_t pixel_bytes, size_t limit) {
  if (w == 0 || h == 0) return false;
  std::uint64_t row = w * pixel_bytes;
  return row / pixel_bytes != w || row > limit / h;
}

// ---- PNG ----------------------------------------------------------------

struct PngReadSource {
  std::string_view data;
  size_t pos = 0;
};

struct PngErrorSink {
  std::string message;
  std::jmp_buf jump;
};

void png_fail(png_structp png, png_const_charp msg) {
  auto* sink = static_cast<PngErrorSink*>(png_get_error_ptr(png));
  sink->message = msg ? msg : "unknown error";
  std::longjmp(sink->jump, 1);
}
void png_warn(png_structp, png_const_charp) {}

void png_read_from(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<PngReadSource*>(png_get_io_ptr(png));
  if (src->data.size() - src->pos < n) png_error(png, "unexpected end of data");
  std::memcpy(out, src->data.data() + src->pos, n);
  src->pos += n;
}

void png_write_to(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
void png_flush_none(png_structp) {}

// The part between setjmp and the end must not own objects with destructors.
bool png_decode_into(std::string_view bytes, size_t limit, Image& image, std::vector<png_bytep>& rows,
                     PngErrorSink& sink, bool& too_big) {
  PngReadSource src{bytes, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, png_fail, png_warn);
  if (!png) {
    sink.message = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    sink.message = "out of memory";
    return false;
  }
  if (setjmp(sink.jump)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_set_read_fn(png, &src, png_read_from);
  png_read_info(png, info);
  int color = png_get_color_type(png, info);
  int bits = png_get_bit_depth(png, info);
  if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color == PNG_COLOR_TYPE_GRAY && bits < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bits == 16 && std::endian::native == std::endian::little) png_set_swap(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  image.width = png_get_image_width(png, info);
  image.height = png_get_image_height(png, info);
  image.channels = png_get_channels(png, info);
  image.depth = png_get_bit_depth(png, info);
  if (over_limit(image.width, image.height, image.pixel_bytes(), limit)) {
    too_big = true;
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  image.pixels.resize(image.row_bytes() * image.height);
  rows.resize(image.height);
  for (std::uint32_t y = 0; y < image.height; ++y) rows[y] = image.pixels.data() + image.row_bytes() * y;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool png_encode_into(const Image& image, std::string& out, std::vector<png_bytep>& rows, PngErrorSink& sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, png_fail, png_warn);
  if (!png) {
    sink.message = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    sink.message = "out of memory";
    return false;
  }
  if (setjmp(sink.jump)) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  static constexpr int kColor[] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                   PNG_COLOR_TYPE_RGB_ALPHA};
  png_set_write_fn(png, &out, png_write_to, png_flush_none);
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_set_IHDR(png, info, image.width, image.height, image.depth, kColor[image.channels], PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  if (image.depth == 16 && std::endian::native == std::endian::little) png_set_swap(png);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// ---- BMP ----------------------------------------------------------------

struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;
  std::uint8_t extract(std::uint32_t px) const {
    if (!mask) return 0;
    std::uint32_t v = (px & mask) >> shift;
    return static_cast<std::uint8_t>((std::uint64_t{v} * 255 + max / 2) / max);
  }
};

Channel channel(std::uint32_t mask) {
  Channel c;
  c.mask = mask;
  if (mask) {
    c.shift = std::countr_zero(mask);
    c.max = mask >> c.shift;
    if (c.max & (c.max + 1)) c.max = (1u << (32 - std::countl_zero(c.max))) - 1;  // holes in the mask
  }
  return c;
}

Result<Image> bmp_error(const std::string& what) { return Result<Image>::failure("Format error decoding Bmp: " + what); }

Result<Image> decode_dib(std::string_view dib, std::optional<size_t> pixel_offset, size_t limit) {
  if (dib.size() < 12) return bmp_error("the information header is truncated");
  std::uint32_t hs = le32(dib, 0);
  std::int64_t width, height;
  std::uint32_t bpp, compression = 0, colors_used = 0;
  size_t palette_entry = 4;
  std::uint32_t masks[4] = {0, 0, 0, 0};
  size_t after_header = hs;
  if (hs == 12) {
    width = le16(dib, 4);
    height = static_cast<std::int16_t>(le16(dib, 6));
    bpp = le16(dib, 10);
    palette_entry = 3;
  } else if (hs >= 40 && hs <= 124 + 1024) {
    if (dib.size() < hs) return bmp_error("the information header is truncated");
    width = static_cast<std::int32_t>(le32(dib, 4));
    height = static_cast<std::int32_t>(le32(dib, 8));
    bpp = le16(dib, 14);
    compression = le32(dib, 16);
    colors_used = le32(dib, 32);
    if (compression == 3 || compression == 6) {
      size_t n = compression == 6 ? 4 : 3;
      if (hs >= 52) {
        for (size_t k = 0; k < 3; ++k) masks[k] = le32(dib, 40 + 4 * k);
        if (hs >= 56) masks[3] = le32(dib, 52);
      } else {
        if (dib.size() < hs + 4 * n) return bmp_error("the colour masks are truncated");
        for (size_t k = 0; k < n; ++k) masks[k] = le32(dib, hs + 4 * k);
        after_header += 4 * n;
      }
    }
  } else {
    return bmp_error("unknown information header size " + std::to_string(hs));
  }
  if (compression != 0 && compression != 3 && compression != 6) {
    return bmp_error("compression " + std::to_string(compression) + " is not supported");
  }
  if ((compression == 3 || compression == 6) && bpp != 16 && bpp != 32) {
    return bmp_error("bit fields need 16 or 32 bits per pixel");
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    return bmp_error("unsupported bit depth " + std::to_string(bpp));
  }
  bool top_down = height < 0;
  if (top_down) height = -height;
  if (width <= 0 || height <= 0) return bmp_error("invalid image size");

  std::vector<std::uint8_t> palette;  // RGB triples
  size_t palette_count = 0;
  if (bpp <= 8) {
    palette_count = colors_used ? colors_used : (1u << bpp);
    if (palette_count > 256) return bmp_error("too many palette entries");
  } else {
    palette_count = std::min<std::uint32_t>(colors_used, 1u << 16);
  }
  if (dib.size() < after_header + palette_count * palette_entry) return bmp_error("the palette is truncated");
  if (bpp <= 8) {
    palette.resize(palette_count * 3);
    for (size_t k = 0; k < palette_count; ++k) {
      const size_t at = after_header + k * palette_entry;
      palette[3 * k] = static_cast<std::uint8_t>(dib[at + 2]);
      palette[3 * k + 1] = static_cast<std::uint8_t>(dib[at + 1]);
      palette[3 * k + 2] = static_cast<std::uint8_t>(dib[at]);
    }
  }
  size_t offset = pixel_offset.value_or(after_header + palette_count * palette_entry);

  const std::uint64_t w = static_cast<std::uint64_t>(width), h = static_cast<std::uint64_t>(height);
  const std::uint64_t stride = ((w * bpp + 31) / 32) * 4;
  if (offset > dib.size() || stride > (dib.size() - offset) / h) return bmp_error("the pixel data is truncated");

  if (bpp == 16 && compression == 0) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (bpp == 32 && compression == 0) {
    masks[0] = 0x00FF0000;
    masks[1] = 0x0000FF00;
    masks[2] = 0x000000FF;
  }
  const bool alpha = bpp >= 16 && masks[3] != 0;
  Image img;
  img.width = static_cast<std::uint32_t>(w);
  img.height = static_cast<std::uint32_t>(h);
  img.channels = alpha ? 4 : 3;
  img.depth = 8;
  if (over_limit(w, h, img.pixel_bytes(), limit)) return Result<Image>::failure("Memory limit exceeded");
  img.pixels.resize(img.row_bytes() * h);

  const Channel ch[4] = {channel(masks[0]), channel(masks[1]), channel(masks[2]), channel(masks[3])};
  bool any_alpha = false;
  for (std::uint64_t y = 0; y < h; ++y) {
    const auto* src = reinterpret_cast<const std::uint8_t*>(dib.data() + offset + stride * (top_down ? y : h - 1 - y));
    std::uint8_t* dst = img.pixels.data() + img.row_bytes() * y;
    for (std::uint64_t x = 0; x < w; ++x, dst += img.channels) {
      if (bpp <= 8) {
        std::uint32_t bit = static_cast<std::uint32_t>(x * bpp);
        std::uint32_t idx = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        if (idx >= palette_count) idx = 0;
        std::memcpy(dst, palette.data() + 3 * idx, 3);
      } else if (bpp == 24) {
        dst[0] = src[3 * x + 2];
        dst[1] = src[3 * x + 1];
        dst[2] = src[3 * x];
      } else {
        std::uint32_t px = bpp == 16 ? std::uint32_t{src[2 * x]} | (std::uint32_t{src[2 * x + 1]} << 8)
                                     : le32(std::string_view(reinterpret_cast<const char*>(src) + 4 * x, 4), 0);
        for (int k = 0; k < img.channels; ++k) dst[k] = ch[k].extract(px);
        if (alpha && dst[3]) any_alpha = true;
      }
    }
  }
  // Many programs fill an alpha mask's bits with zeros; such a picture is
  // meant opaque, not invisible.
  if (alpha && !any_alpha) {
    for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
  }
  return Result<Image>{std::move(img), {}};
}

std::string lower_extension(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

Result<Image> decode_png(std::string_view bytes, size_t limit) {
  Image image;
  std::vector<png_bytep> rows;
  PngErrorSink sink;
  bool too_big = false;
  if (!png_decode_into(bytes, limit, image, rows, sink, too_big)) {
    if (too_big) return Result<Image>::failure("Memory limit exceeded");
    return Result<Image>::failure("Format error decoding Png: " + sink.message);
  }
  return Result<Image>{std::move(image), {}};
}

Result<Image> decode_bmp(std::string_view bytes, size_t limit) {
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "BM") {
    if (bytes.size() < 14 + 12) return bmp_error("the file header is truncated");
    std::uint32_t off = le32(bytes, 10);
    if (off < 14) return bmp_error("invalid pixel offset");
    return decode_dib(bytes.substr(14), off - 14, limit);
  }
  return decode_dib(bytes, std::nullopt, limit);
}

Result<Image> decode_by_signature(std::string_view bytes, size_t limit) {
  if (bytes.substr(0, kPngSignature.size()) == kPngSignature) return decode_png(bytes, limit);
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

Image to_rgba8(const Image& image) {
  if (image.channels == 4 && image.depth == 8) return image;
  Image out;
  out.width = image.width;
  out.height = image.height;
  out.channels = 4;
  out.depth = 8;
  const size_t n = size_t{image.width} * image.height;
  out.pixels.resize(n * 4);
  const bool wide = image.depth == 16;
  for (size_t i = 0; i < n; ++i) {
    std::uint8_t c[4];
    for (int k = 0; k < image.channels; ++k) {
      if (wide) {
        std::uint16_t v;
        std::memcpy(&v, image.pixels.data() + (i * image.channels + k) * 2, 2);
        c[k] = static_cast<std::uint8_t>((v * 255u + 32767u) / 65535u);
      } else {
        c[k] = image.pixels[i * image.channels + k];
      }
    }
    std::uint8_t* d = out.pixels.data() + i * 4;
    switch (image.channels) {
      case 1: d[0] = d[1] = d[2] = c[0]; d[3] = 255; break;
      case 2: d[0] = d[1] = d[2] = c[0]; d[3] = c[1]; break;
      case 3: d[0] = c[0]; d[1] = c[1]; d[2] = c[2]; d[3] = 255; break;
      default: std::memcpy(d, c, 4); break;
    }
  }
  return out;
}

std::optional<std::string> encode_png(const Image& image, std::string& out) {
  if (image.width == 0 || image.height == 0) return "Invalid image size: the image has no pixels";
  if (image.channels < 1 || image.channels > 4 || (image.depth != 8 && image.depth != 16)) {
    return "The encoder does not support this colour type";
  }
  std::vector<png_bytep> rows(image.height);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    rows[y] = const_cast<png_bytep>(image.pixels.data() + image.row_bytes() * y);
  }
  PngErrorSink sink;
  if (!png_encode_into(image, out, rows, sink)) return "Format error encoding Png: " + sink.message;
  return std::nullopt;
}

std::string encode_bmp(const Image& rgba) {
  const std::uint32_t image_size = rgba.width * rgba.height * 4;
  std::string s;
  s.reserve(14 + 108 + image_size);
  s += "BM";
  put_le32(s, 14 + 108 + image_size);
  put_le32(s, 0);
  put_le32(s, 14 + 108);
  put_le32(s, 108);
  put_le32(s, rgba.width);
  put_le32(s, rgba.height);  // positive: rows bottom-up
  put_le16(s, 1);
  put_le16(s, 32);
  put_le32(s, 3);  // BI_BITFIELDS
  put_le32(s, image_size);
  put_le32(s, 0);
  put_le32(s, 0);
  put_le32(s, 0);
  put_le32(s, 0);
  put_le32(s, 0x00FF0000);
  put_le32(s, 0x0000FF00);
  put_le32(s, 0x000000FF);
  put_le32(s, 0xFF000000);
  put_le32(s, 0x73524742);  // LCS_sRGB
  s.append(36 + 12, '\0');  // endpoints and gamma, unused with sRGB
  for (std::uint32_t y = rgba.height; y-- > 0;) {
    const std::uint8_t* row = rgba.pixels.data() + size_t{rgba.width} * 4 * y;
    for (std::uint32_t x = 0; x < rgba.width; ++x, row += 4) {
      s.push_back(static_cast<char>(row[2]));
      s.push_back(static_cast<char>(row[1]));
      s.push_back(static_cast<char>(row[0]));
      s.push_back(static_cast<char>(row[3]));
    }
  }
  return s;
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

std::uint64_t content_hash_framed(std::string& framed) {
  const std::uint64_t n = framed.size() - 8;
  for (int k = 0; k < 8; ++k) framed[k] = static_cast<char>((n >> (8 * k)) & 0xFF);
  return siphash13_64(0, 0, framed.data(), framed.size());
}

std::uint64_t content_hash(std::string_view png) {
  std::string framed(8, '\0');
  framed.append(png);
  return content_hash_framed(framed);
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
      if (::stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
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
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string tmp = join_path(folder, "." + base + ".XXXXXX");
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return io_error_text(errno);
  auto fail = [&](int e) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return io_error_text(e);
  };
  ::fchmod(fd, 0644);
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return io_error_text(e);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return io_error_text(e);
  }
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

}  // namespace clipboard
