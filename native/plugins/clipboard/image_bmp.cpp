// BMP and bare device-independent bitmap decoding, and BMP encoding.
#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "plugins/clipboard/image.h"
#include "plugins/clipboard/image_detail.h"

namespace clipboard {

using detail::size_refusal;

namespace {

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

}  // namespace

Result<Image> decode_bmp(std::string_view bytes, size_t limit) {
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "BM") {
    if (bytes.size() < 14 + 12) return bmp_error("the file header is truncated");
    std::uint32_t off = le32(bytes, 10);
    if (off < 14) return bmp_error("invalid pixel offset");
    return decode_dib(bytes.substr(14), off - 14, limit);
  }
  return decode_dib(bytes, std::nullopt, limit);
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

}  // namespace clipboard
