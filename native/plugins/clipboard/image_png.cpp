// PNG decoding (a libdeflate fast path, libpng for the rest) and encoding.
#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "plugins/clipboard/image.h"
#include "plugins/clipboard/image_detail.h"

namespace clipboard {

using detail::kPngSignature;
using detail::size_refusal;

namespace {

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

}  // namespace clipboard
