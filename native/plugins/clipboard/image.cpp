#include "plugins/clipboard/image.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <thread>
#include <atomic>

#include "plugins/clipboard/formats.h"
#include "shell/core/atomic_file.h"
#include "shell/core/siphash.h"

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

// Why an image of this size is not decoded, or empty when it may be. Told
// from the header, before any pixel memory is taken.
std::string size_refusal(std::uint64_t w, std::uint64_t h, std::uint64_t pixel_bytes, size_t limit) {
  if (w == 0 || h == 0) return {};
  if (!shell::image_size_allowed(w, h)) return image_too_large_text(w, h);
  std::uint64_t row = w * pixel_bytes;
  if (row / pixel_bytes != w || row > limit / h) return "Memory limit exceeded";
  return {};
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

// The part between setjmp and the end must not own objects with destructors.
bool png_decode_into(std::string_view bytes, size_t limit, Image& image, std::vector<png_bytep>& rows,
                     PngErrorSink& sink, std::string& refused) {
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
  refused = size_refusal(image.width, image.height, image.pixel_bytes(), limit);
  if (!refused.empty()) {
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

// Fast paths for the common PNG forms (no interlace, 8 or 16 bits, no
// palette or transparency chunk): libdeflate is several times quicker than
// zlib, which matters for 4K screenshots. Anything else goes through libpng.

std::uint32_t be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
void put_be32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

inline int paeth(int a, int b, int c) {
  int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

struct FastDecode {
  bool handled = false;
  Result<Image> result;
};

FastDecode fast_decode_png(std::string_view bytes, size_t limit) {
  FastDecode out;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  if (n < 8 + 25 || bytes.substr(0, 8) != kPngSignature) return out;
  size_t pos = 8;
  std::uint32_t w = 0, h = 0;
  int depth = 0, color = -1;
  std::vector<std::pair<size_t, size_t>> idat;
  size_t idat_total = 0;
  bool first = true, ended = false;
  while (pos + 12 <= n) {
    const std::uint32_t len = be32(p + pos);
    if (len > n - pos - 12) return out;
    const unsigned char* type = p + pos + 4;
    const unsigned char* data = type + 4;
    const std::string_view name(reinterpret_cast<const char*>(type), 4);
    const bool critical = (type[0] & 0x20) == 0;
    if (critical && libdeflate_crc32(0, type, len + 4) != be32(data + len)) return out;
    if (first) {
      if (name != "IHDR" || len != 13) return out;
      w = be32(data);
      h = be32(data + 4);
      depth = data[8];
      color = data[9];
      if (data[10] != 0 || data[11] != 0 || data[12] != 0) return out;  // interlaced or unknown methods
      if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return out;
      if ((depth != 8 && depth != 16) || (color != 0 && color != 2 && color != 4 && color != 6)) return out;
      first = false;
    } else if (name == "IDAT") {
      idat.emplace_back(pos + 8, len);
      idat_total += len;
    } else if (name == "IEND") {
      ended = true;
      break;
    } else if (name == "tRNS" || (critical && name != "PLTE")) {
      return out;
    }
    pos += 12 + size_t{len};
  }
  if (!ended || idat.empty()) return out;

  Image img;
  img.width = w;
  img.height = h;
  img.channels = static_cast<std::uint8_t>(color == 0 ? 1 : color == 4 ? 2 : color == 2 ? 3 : 4);
  img.depth = static_cast<std::uint8_t>(depth);
  out.handled = true;
  if (auto refused = size_refusal(w, h, img.pixel_bytes(), limit); !refused.empty()) {
    out.result = Result<Image>::failure(std::move(refused));
    return out;
  }
  const size_t row = img.row_bytes(), bpp = img.pixel_bytes();
  std::string stream;
  std::string_view zdata;
  if (idat.size() == 1) {
    zdata = bytes.substr(idat[0].first, idat[0].second);
  } else {
    stream.reserve(idat_total);
    for (auto [at, len] : idat) stream.append(bytes.data() + at, len);
    zdata = stream;
  }
  // Inflate straight into the pixel buffer, then undo the filters and close
  // up the filter bytes in place: one image-sized buffer instead of two.
  img.pixels.resize((row + 1) * h);
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  if (!d) {
    out.handled = false;
    return out;
  }
  size_t got = 0;
  auto rc = libdeflate_zlib_decompress(d, zdata.data(), zdata.size(), img.pixels.data(), img.pixels.size(), &got);
  libdeflate_free_decompressor(d);
  if (rc != LIBDEFLATE_SUCCESS || got != img.pixels.size()) {
    out.handled = false;  // let libpng describe what is wrong
    return out;
  }
  unsigned char* base = img.pixels.data();
  const unsigned char* prev = nullptr;
  for (std::uint32_t y = 0; y < h; ++y) {
    const unsigned char f = base[(row + 1) * y];
    unsigned char* dst = base + row * y;
    // The row moves one byte per row towards the front; moving first keeps
    // the source intact for rows not yet done.
    std::memmove(dst, base + (row + 1) * y + 1, row);
    if (f > 4) {
      out.handled = false;
      return out;
    }
    if (f == 1) {
      for (size_t i = bpp; i < row; ++i) dst[i] = static_cast<unsigned char>(dst[i] + dst[i - bpp]);
    } else if (prev && f == 2) {
      for (size_t i = 0; i < row; ++i) dst[i] = static_cast<unsigned char>(dst[i] + prev[i]);
    } else if (f == 3) {
      for (size_t i = 0; i < bpp; ++i) dst[i] = static_cast<unsigned char>(dst[i] + ((prev ? prev[i] : 0) >> 1));
      for (size_t i = bpp; i < row; ++i) {
        dst[i] = static_cast<unsigned char>(dst[i] + ((dst[i - bpp] + (prev ? prev[i] : 0)) >> 1));
      }
    } else if (f == 4) {
      if (!prev) {
        for (size_t i = bpp; i < row; ++i) dst[i] = static_cast<unsigned char>(dst[i] + dst[i - bpp]);
      } else {
        for (size_t i = 0; i < bpp; ++i) dst[i] = static_cast<unsigned char>(dst[i] + prev[i]);
        for (size_t i = bpp; i < row; ++i) {
          dst[i] = static_cast<unsigned char>(dst[i] + paeth(dst[i - bpp], prev[i], prev[i - bpp]));
        }
      }
    }
    prev = dst;
  }
  img.pixels.resize(row * h);
  if (depth == 16 && std::endian::native == std::endian::little) {
    for (size_t i = 0; i + 1 < img.pixels.size(); i += 2) std::swap(img.pixels[i], img.pixels[i + 1]);
  }
  out.result = Result<Image>{std::move(img), {}};
  return out;
}

inline unsigned residual_cost(unsigned char r) { return r < 128 ? r : 256u - r; }

inline unsigned char paeth_predict(unsigned char a, unsigned char b, unsigned char c) {
  const int pa = std::abs(int{b} - c), pb = std::abs(int{a} - c), pc = std::abs(int{a} + b - 2 * c);
  return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// One filter applied to a row; `prev` is all zeros for the first row.
void apply_filter(int f, const unsigned char* cur, const unsigned char* prev, size_t row, size_t bpp,
                  unsigned char* out) {
  switch (f) {
    case 0: std::memcpy(out, cur, row); break;
    case 1:
      for (size_t i = 0; i < bpp; ++i) out[i] = cur[i];
      for (size_t i = bpp; i < row; ++i) out[i] = static_cast<unsigned char>(cur[i] - cur[i - bpp]);
      break;
    case 2:
      for (size_t i = 0; i < row; ++i) out[i] = static_cast<unsigned char>(cur[i] - prev[i]);
      break;
    case 3:
      for (size_t i = 0; i < bpp; ++i) out[i] = static_cast<unsigned char>(cur[i] - (prev[i] >> 1));
      for (size_t i = bpp; i < row; ++i) {
        out[i] = static_cast<unsigned char>(cur[i] - ((cur[i - bpp] + prev[i]) >> 1));
      }
      break;
    default:
      for (size_t i = 0; i < bpp; ++i) out[i] = static_cast<unsigned char>(cur[i] - prev[i]);
      for (size_t i = bpp; i < row; ++i) {
        out[i] = static_cast<unsigned char>(cur[i] - paeth_predict(cur[i - bpp], prev[i], prev[i - bpp]));
      }
      break;
  }
}

// Filters one row with the filter that gives the smallest sum of absolute
// residuals, the usual adaptive choice; out[0] is the filter type.
void filter_row(const unsigned char* cur, const unsigned char* prev, size_t row, size_t bpp, unsigned char* out) {
  std::uint64_t c0 = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0;
  for (size_t i = 0; i < bpp; ++i) {
    const unsigned char x = cur[i], b = prev[i];
    c0 += residual_cost(x);
    c1 += residual_cost(x);
    c2 += residual_cost(static_cast<unsigned char>(x - b));
    c3 += residual_cost(static_cast<unsigned char>(x - (b >> 1)));
    c4 += residual_cost(static_cast<unsigned char>(x - b));
  }
  for (size_t i = bpp; i < row; ++i) {
    const unsigned char x = cur[i], a = cur[i - bpp], b = prev[i], c = prev[i - bpp];
    c0 += residual_cost(x);
    c1 += residual_cost(static_cast<unsigned char>(x - a));
    c2 += residual_cost(static_cast<unsigned char>(x - b));
    c3 += residual_cost(static_cast<unsigned char>(x - ((a + b) >> 1)));
    c4 += residual_cost(static_cast<unsigned char>(x - paeth_predict(a, b, c)));
  }
  const std::uint64_t cost[5] = {c0, c1, c2, c3, c4};
  int best = 0;
  for (int f = 1; f < 5; ++f) {
    if (cost[f] < cost[best]) best = f;
  }
  out[0] = static_cast<unsigned char>(best);
  apply_filter(best, cur, prev, row, bpp, out + 1);
}

// One horizontal strip of the image as raw deflate data. Strips other than
// the last end on a sync flush (byte-aligned, not final), so that strips
// compressed apart join into one stream.
struct Strip {
  std::uint32_t first = 0, end = 0;
  std::string deflated;
  uLong adler = 1;
  std::size_t filtered_bytes = 0;
  bool ok = false;
};

void compress_strip(const Image& image, Strip& strip, bool last) {
  const size_t row = image.row_bytes(), bpp = image.pixel_bytes();
  const bool swap16 = image.depth == 16 && std::endian::native == std::endian::little;
  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  constexpr std::uint32_t kBatch = 16;
  std::vector<unsigned char> batch((row + 1) * kBatch), zero(row, 0), cur_be(swap16 ? row : 0),
      prev_be(swap16 ? row : 0);
  auto be_row = [&](std::uint32_t y, std::vector<unsigned char>& into) {
    const unsigned char* src = image.pixels.data() + row * y;
    for (size_t i = 0; i + 1 < row; i += 2) {
      into[i] = src[i + 1];
      into[i + 1] = src[i];
    }
    return into.data();
  };
  std::vector<unsigned char> out_buf(256 * 1024);
  bool fine = true;
  auto pump = [&](int flush) {
    do {
      z.next_out = out_buf.data();
      z.avail_out = static_cast<uInt>(out_buf.size());
      int rc = deflate(&z, flush);
      if (rc == Z_STREAM_ERROR) {
        fine = false;
        return;
      }
      strip.deflated.append(reinterpret_cast<const char*>(out_buf.data()), out_buf.size() - z.avail_out);
    } while (z.avail_out == 0);
  };
  for (std::uint32_t y = strip.first; y < strip.end && fine;) {
    const std::uint32_t n = std::min(kBatch, strip.end - y);
    for (std::uint32_t k = 0; k < n; ++k, ++y) {
      const unsigned char* cur;
      const unsigned char* prev;
      if (swap16) {
        if (y > 0) be_row(y - 1, prev_be);
        prev = y > 0 ? prev_be.data() : zero.data();
        cur = be_row(y, cur_be);
      } else {
        cur = image.pixels.data() + row * y;
        prev = y > 0 ? cur - row : zero.data();
      }
      filter_row(cur, prev, row, bpp, batch.data() + (row + 1) * k);
    }
    const size_t bytes = (row + 1) * n;
    strip.adler = adler32_z(strip.adler, batch.data(), bytes);
    strip.filtered_bytes += bytes;
    z.next_in = batch.data();
    z.avail_in = static_cast<uInt>(bytes);
    pump(Z_NO_FLUSH);
  }
  if (fine) pump(last ? Z_FINISH : Z_SYNC_FLUSH);
  deflateEnd(&z);
  strip.ok = fine;
}

void append_chunk(std::string& out, const char* type, const unsigned char* data, size_t len) {
  unsigned char head[8];
  put_be32(head, static_cast<std::uint32_t>(len));
  std::memcpy(head + 4, type, 4);
  out.append(reinterpret_cast<const char*>(head), 8);
  if (len) out.append(reinterpret_cast<const char*>(data), len);
  std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
  if (len) crc = libdeflate_crc32(crc, data, len);
  unsigned char tail[4];
  put_be32(tail, crc);
  out.append(reinterpret_cast<const char*>(tail), 4);
}

// ---- BMP ----------------------------------------------------------------

struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint64_t max = 0;
  std::uint8_t extract(std::uint32_t px) const {
    if (!mask) return 0;
    const std::uint64_t v = (px & mask) >> shift;
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(255, (v * 255 + max / 2) / max));
  }
};

Channel channel(std::uint32_t mask) {
  Channel c;
  c.mask = mask;
  if (mask) {
    c.shift = std::countr_zero(mask);
    std::uint64_t m = mask >> c.shift;
    if (m & (m + 1)) m = (std::uint64_t{1} << std::bit_width(m)) - 1;  // holes in the mask
    c.max = m;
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
  if (!shell::image_size_allowed(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height))) {
    return Result<Image>::failure(image_too_large_text(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height)));
  }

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
  if (auto refused = size_refusal(w, h, img.pixel_bytes(), limit); !refused.empty()) {
    return Result<Image>::failure(std::move(refused));
  }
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
  if (auto fast = fast_decode_png(bytes, limit); fast.handled) return std::move(fast.result);
  Image image;
  std::vector<png_bytep> rows;
  PngErrorSink sink;
  std::string refused;
  if (!png_decode_into(bytes, limit, image, rows, sink, refused)) {
    if (!refused.empty()) return Result<Image>::failure(std::move(refused));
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
  if (image.width > 0x7fffffff || image.height > 0x7fffffff) return "Invalid image size: the image is too large";
  if (image.channels < 1 || image.channels > 4 || (image.depth != 8 && image.depth != 16)) {
    return "The encoder does not support this colour type";
  }
  if (image.pixels.size() < image.row_bytes() * image.height) return "The pixel buffer is shorter than the image";

  // The strips depend on the image alone, never on the machine, so one
  // image always encodes to the same bytes (and so the same file name).
  const std::uint64_t total = std::uint64_t{image.row_bytes() + 1} * image.height;
  const std::uint32_t strip_count =
      total < (std::uint64_t{1} << 20) ? 1u : std::min<std::uint32_t>(16, (image.height + 63) / 64);
  const std::uint32_t rows_per = (image.height + strip_count - 1) / strip_count;
  std::vector<Strip> strips;
  for (std::uint32_t y = 0; y < image.height; y += rows_per) {
    Strip st;
    st.first = y;
    st.end = std::min(image.height, y + rows_per);
    strips.push_back(std::move(st));
  }
  const unsigned workers = std::min<unsigned>(static_cast<unsigned>(strips.size()),
                                              std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  if (workers <= 1) {
    for (size_t k = 0; k < strips.size(); ++k) compress_strip(image, strips[k], k + 1 == strips.size());
  } else {
    std::atomic<size_t> next{0};
    auto work = [&] {
      for (size_t k; (k = next.fetch_add(1)) < strips.size();) compress_strip(image, strips[k], k + 1 == strips.size());
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < workers; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
  }

  size_t deflated = 0;
  uLong adler = 1;
  for (const auto& st : strips) {
    if (!st.ok) return "Format error encoding Png: compression failed";
    deflated += st.deflated.size();
    adler = adler32_combine(adler, st.adler, static_cast<z_off_t>(st.filtered_bytes));
  }
  std::string idat;
  idat.reserve(deflated + 6);
  idat += "\x78\x01";  // zlib header: deflate, 32K window, fastest
  for (auto& st : strips) {
    idat += st.deflated;
    st.deflated = std::string();
  }
  for (int k = 3; k >= 0; --k) idat.push_back(static_cast<char>((adler >> (8 * k)) & 0xFF));

  static constexpr unsigned char kColor[] = {0, 0, 4, 2, 6};
  unsigned char ihdr[13];
  put_be32(ihdr, image.width);
  put_be32(ihdr + 4, image.height);
  ihdr[8] = image.depth;
  ihdr[9] = kColor[image.channels];
  ihdr[10] = ihdr[11] = ihdr[12] = 0;
  out.reserve(out.size() + idat.size() + 64);
  out.append(kPngSignature);
  append_chunk(out, "IHDR", ihdr, sizeof ihdr);
  // Chunks of at most 1 GiB keep every length far from the 2^31 limit.
  constexpr size_t kChunk = size_t{1} << 30;
  const auto* z = reinterpret_cast<const unsigned char*>(idat.data());
  for (size_t at = 0; at < idat.size(); at += kChunk) {
    append_chunk(out, "IDAT", z + at, std::min(kChunk, idat.size() - at));
  }
  append_chunk(out, "IEND", nullptr, 0);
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
  return shell::siphash13_64(0, 0, framed.data(), framed.size());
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
  auto failure = shell::replace_file(path, [data](int fd) { return shell::write_all(fd, data); });
  if (!failure) return std::nullopt;
  return io_error_text(failure->error);
}

}  // namespace clipboard
