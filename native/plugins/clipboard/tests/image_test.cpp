#include "plugins/clipboard/image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "test_images.h"

namespace clipboard {
namespace {

using clipboard_test::TempDir;
using clipboard_test::make_image;
using clipboard_test::read_file;
using clipboard_test::write_file;
using clipboard_test::bytes_of;

TEST(Thumbnail, FitsATenthOfEachSide) {
  struct Case {
    std::uint32_t w, h;
    Size out;
  } cases[] = {
      {1920, 1080, {192, 108}}, {1925, 1080, {192, 108}}, {1000, 15, {67, 1}},
      {9, 500, {1, 1}},         {500, 9, {1, 1}},         {3840, 2160, {384, 216}},
  };
  for (const auto& c : cases) EXPECT_EQ(thumbnail_size(c.w, c.h), c.out) << c.w << "x" << c.h;
}

TEST(AreaAverage, AveragesEachBlockWithRounding) {
  // 3 columns into 2: the first covers columns 0-1, the second column 2.
  Image row = make_image(3, 1, 1, 8, {10, 21, 30});
  EXPECT_EQ(bytes_of(area_average(row, {2, 1})), (std::vector<std::uint8_t>{16, 30}));

  // Alpha is averaged like any channel, not premultiplied.
  Image square = make_image(2, 2, 4, 8, {0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 1, 1, 1, 255});
  EXPECT_EQ(bytes_of(area_average(square, {1, 1})), (std::vector<std::uint8_t>{64, 64, 64, 191}));

  Image wide(make_image(2, 1, 1, 16, {}));
  std::uint16_t v[2] = {65535, 0};
  std::memcpy(wide.pixels.data(), v, 4);
  Image avg = area_average(wide, {1, 1});
  std::uint16_t out;
  std::memcpy(&out, avg.pixels.data(), 2);
  EXPECT_EQ(out, 32768);
}

TEST(Png, EveryColourTypeSurvivesEncodingAndDecoding) {
  for (std::uint8_t channels : {1, 2, 3, 4}) {
    for (std::uint8_t depth : {8, 16}) {
      Image img = clipboard_test::pattern_image(17, 5, channels, depth);
      std::string png;
      ASSERT_FALSE(encode_png(img, png));
      auto back = decode_by_signature(png);
      ASSERT_TRUE(back.ok()) << back.error;
      EXPECT_EQ(back.value->channels, channels);
      EXPECT_EQ(back.value->depth, depth);
      EXPECT_EQ(back.value->pixels, img.pixels) << int(channels) << "/" << int(depth);
    }
  }
}

// Rewrites the IHDR size of a PNG (and its CRC) to claim a huge image.
std::string claim_size(std::string png, std::uint32_t w, std::uint32_t h) {
  auto put = [&](size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) png[at + k] = static_cast<char>(v >> (24 - 8 * k));
  };
  put(16, w);
  put(20, h);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
  put(29, static_cast<std::uint32_t>(crc));
  return png;
}

TEST(Png, DecodingFailuresAreDescribed) {
  std::string png;
  ASSERT_FALSE(encode_png(clipboard_test::pattern_image(8, 8, 4, 8), png));
  EXPECT_EQ(decode_by_signature("GIF89a...").error, "The image format could not be determined");
  EXPECT_EQ(decode_by_signature(claim_size(png, 20000, 20000)).error,
            "Image too large: 20000x20000 pixels, more than the limit of 100000000 pixels");
  EXPECT_EQ(decode_by_signature(png.substr(0, png.size() / 2)).error.rfind("Format error decoding Png: ", 0), 0u);
  // The limit is on bytes, not sides: a long thin image is fine.
  std::string thin;
  ASSERT_FALSE(encode_png(clipboard_test::pattern_image(70000, 1, 1, 8), thin));
  EXPECT_TRUE(decode_by_signature(thin).ok());
}

// Writes a PNG with libpng itself, in forms our encoder never produces.
std::string libpng_write(std::uint32_t w, std::uint32_t h, int color, int depth, bool interlaced,
                         const std::vector<std::vector<unsigned char>>& rows, const std::vector<png_color>& palette = {},
                         const std::vector<unsigned char>& trns = {}) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep d, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(d), n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, depth, color, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
  png_write_info(png, info);
  std::vector<png_bytep> ptrs;
  for (auto& r : rows) ptrs.push_back(const_cast<png_bytep>(r.data()));
  png_write_image(png, ptrs.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(Png, PalettesTransparencyInterlaceAndLowDepthsDecode) {
  // 3x2 palette image, interlaced, with one transparent entry.
  std::vector<png_color> pal = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  auto pal_png = libpng_write(3, 2, PNG_COLOR_TYPE_PALETTE, 8, true, {{0, 1, 2}, {2, 1, 0}}, pal, {255, 0});
  auto p = decode_by_signature(pal_png);
  ASSERT_TRUE(p.ok()) << p.error;
  EXPECT_EQ(p.value->channels, 4);
  EXPECT_EQ(bytes_of(*p.value), (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 255, 0, 0, 255,
                                                           255, 0, 255, 0, 0, 255, 0, 0, 255}));
  // 2-bit grey, four pixels in one byte.
  auto grey = decode_by_signature(libpng_write(4, 1, PNG_COLOR_TYPE_GRAY, 2, false, {{0x1B}}));
  ASSERT_TRUE(grey.ok()) << grey.error;
  EXPECT_EQ(bytes_of(*grey.value), (std::vector<std::uint8_t>{0, 85, 170, 255}));
  // Plain RGB written by libpng takes our own fast path.
  auto rgb = decode_by_signature(libpng_write(2, 1, PNG_COLOR_TYPE_RGB, 8, false, {{1, 2, 3, 4, 5, 6}}));
  ASSERT_TRUE(rgb.ok()) << rgb.error;
  EXPECT_EQ(bytes_of(*rgb.value), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(Png, OurFilesReadBackWithLibpng) {
  // Big enough to be compressed in several strips.
  const Image img = clipboard_test::pattern_image(700, 900, 4, 8, 5);
  std::string png;
  ASSERT_FALSE(encode_png(img, png));
  png_image reader{};
  reader.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&reader, png.data(), png.size())) << reader.message;
  reader.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(reader));
  ASSERT_TRUE(png_image_finish_read(&reader, nullptr, pixels.data(), 0, nullptr)) << reader.message;
  EXPECT_EQ(pixels, bytes_of(img));
  // One image, one byte sequence.
  std::string again;
  ASSERT_FALSE(encode_png(img, again));
  EXPECT_TRUE(again == png);
}

TEST(Bmp, WritesTheV4LayoutAndReadsItBack) {
  Image px = make_image(1, 1, 4, 8, {1, 2, 3, 4});
  const std::string bmp = encode_bmp(px);
  ASSERT_EQ(bmp.size(), 126u);
  auto u32 = [&](size_t at) {
    std::uint32_t v;
    std::memcpy(&v, bmp.data() + at, 4);
    return v;
  };
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(u32(10), 122u);                 // pixel offset
  EXPECT_EQ(u32(14), 108u);                 // V4 header
  EXPECT_EQ(u32(14 + 16), 3u);              // BI_BITFIELDS
  EXPECT_EQ(u32(34), 4u);                   // image size
  EXPECT_EQ(u32(54), 0x00FF0000u);          // red mask
  EXPECT_EQ(u32(66), 0xFF000000u);          // alpha mask
  EXPECT_EQ(u32(70), 0x73524742u);          // sRGB
  EXPECT_EQ(bmp.substr(122), std::string("\x03\x02\x01\x04", 4));

  Image img = clipboard_test::pattern_image(5, 3, 4, 8);
  for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] |= 1;  // some alpha
  const std::string file = encode_bmp(img);
  auto back = decode_bmp(file);
  ASSERT_TRUE(back.ok()) << back.error;
  EXPECT_EQ(back.value->pixels, img.pixels);
  // The same bitmap without its file header, as programs hand it over.
  auto bare = decode_bmp(std::string_view(file).substr(14));
  ASSERT_TRUE(bare.ok()) << bare.error;
  EXPECT_EQ(bare.value->pixels, img.pixels);
}

TEST(Bmp, DecodesPaddedPalettedAndAlphaLessBitmaps) {
  // 24-bit, 3x2, bottom-up: each row is padded to 12 bytes.
  std::string dib = clipboard_test::info_header(3, 2, 24, 0);
  dib += std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\0\0\0", 12);        // bottom row
  dib += std::string("\x11\x12\x13\x14\x15\x16\x17\x18\x19\0\0\0", 12);        // top row
  auto rgb = decode_bmp(dib);
  ASSERT_TRUE(rgb.ok()) << rgb.error;
  EXPECT_EQ(rgb.value->channels, 3);
  EXPECT_EQ(bytes_of(*rgb.value), (std::vector<std::uint8_t>{0x13, 0x12, 0x11, 0x16, 0x15, 0x14, 0x19, 0x18, 0x17,
                                                          3, 2, 1, 6, 5, 4, 9, 8, 7}));

  // 1-bit with a two-colour palette, top-down.
  std::string mono = clipboard_test::info_header(3, -1, 1, 0, 2);
  mono += std::string("\0\0\0\0\xFF\xFF\xFF\0", 8);
  mono += std::string("\xA0\0\0\0", 4);  // 1 0 1
  auto m = decode_bmp(mono);
  ASSERT_TRUE(m.ok()) << m.error;
  EXPECT_EQ(bytes_of(*m.value), (std::vector<std::uint8_t>{255, 255, 255, 0, 0, 0, 255, 255, 255}));

  // 32-bit with an alpha mask but every alpha zero is meant opaque.
  std::string dib32 = clipboard_test::info_header(1, 1, 32, 3);
  for (std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) {
    dib32.append(reinterpret_cast<const char*>(&mask), 4);
  }
  dib32 += std::string("\x30\x20\x10\x00", 4);
  // With the four masks inside, the header is the 56-byte V3 form.
  std::uint32_t v3 = 56;
  std::memcpy(dib32.data(), &v3, 4);
  auto a = decode_bmp(dib32);
  ASSERT_TRUE(a.ok()) << a.error;
  EXPECT_EQ(bytes_of(*a.value), (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 255}));

  EXPECT_EQ(decode_bmp(dib.substr(0, 40 + 10)).error, "Format error decoding Bmp: the pixel data is truncated");
  EXPECT_EQ(decode_bmp(clipboard_test::info_header(100, 100, 24, 0) + std::string(300 * 100, '\0'), 1000).error,
            "Memory limit exceeded");
}

TEST(ImageLimits, PicturesAboveTheirPixelCountAreRefusedBeforeDecoding) {
  struct Case {
    std::uint64_t w, h;
    bool allowed;
  } cases[] = {
      {10000, 10000, true}, {25000, 4000, true},    {100000000, 1, true}, {0, 5, true},
      {10000, 10001, false}, {20000, 20000, false}, {100000001, 1, false}, {0xFFFFFFFFu, 0xFFFFFFFFu, false},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::image_size_allowed(c.w, c.h), c.allowed) << c.w << "x" << c.h;

  const std::string refused = "Image too large: 20000x20000 pixels, more than the limit of 100000000 pixels";
  std::string png;
  ASSERT_FALSE(encode_png(clipboard_test::pattern_image(8, 8, 1, 8), png));
  EXPECT_EQ(decode_png(claim_size(png, 20000, 20000)).error, refused);
  EXPECT_EQ(decode_bmp(clipboard_test::info_header(20000, 20000, 24, 0)).error, refused);
  // Bottom-up and top-down bitmaps count alike.
  EXPECT_EQ(decode_bmp(clipboard_test::info_header(20000, -20000, 24, 0)).error, refused);
  TempDir dir;
  const std::string file = dir.path + "/huge.png";
  clipboard_test::write_file(file, claim_size(png, 20000, 20000));
  EXPECT_EQ(decode_image_file(file).error, refused);
}

TEST(ImageFiles, DecoderFollowsTheExtension) {
  TempDir dir;
  std::string png;
  ASSERT_FALSE(encode_png(clipboard_test::pattern_image(4, 4, 3, 8), png));
  write_file(dir.path + "/a.PNG", png);
  write_file(dir.path + "/a.jpg", png);
  write_file(dir.path + "/a.xyz", png);
  write_file(dir.path + "/a.bmp", encode_bmp(clipboard_test::pattern_image(4, 4, 4, 8)));
  EXPECT_TRUE(decode_image_file(dir.path + "/a.PNG").ok());
  EXPECT_TRUE(decode_image_file(dir.path + "/a.bmp").ok());
  EXPECT_EQ(decode_image_file(dir.path + "/a.jpg").error, "The image format Jpeg is not supported");
  EXPECT_EQ(decode_image_file(dir.path + "/a.xyz").error, "The image format could not be determined");
  EXPECT_EQ(decode_image_file(dir.path + "/missing.png").error, "No such file or directory (os error 2)");
}

// A 16-bit picture given as the same pixels in 16-bit RGBA.
Image as_rgba16(const Image& img) {
  Image out = img;
  out.channels = 4;
  const size_t n = size_t{img.width} * img.height;
  out.pixels.resize(n * 8);
  for (size_t i = 0; i < n; ++i) {
    std::uint16_t c[4] = {0, 0, 0, 65535};
    for (int k = 0; k < img.channels; ++k) std::memcpy(&c[k], img.pixels.data() + (i * img.channels + k) * 2, 2);
    if (img.channels <= 2) {
      c[3] = img.channels == 2 ? c[1] : 65535;
      c[1] = c[2] = c[0];
    }
    std::memcpy(out.pixels.data() + i * 8, c, 8);
  }
  return out;
}

TEST(ContentName, OnePictureOneNameInEveryColourType) {
  const struct {
    std::uint8_t channels, depth;
  } types[] = {{4, 8}, {3, 8}, {2, 8}, {1, 8}, {1, 16}, {2, 16}, {3, 16}, {4, 16}};
  for (const auto& t : types) {
    const Image img = clipboard_test::pattern_image(13, 5, t.channels, t.depth);
    SCOPED_TRACE(testing::Message() << int(t.channels) << "x" << int(t.depth));
    const Image same = t.depth == 8 ? to_rgba8(img) : as_rgba16(img);
    EXPECT_EQ(content_hash(img), content_hash(same));
    // The name rows stored before 16-bit pictures had names of their own.
    EXPECT_EQ(rgba8_content_hash(img), content_hash(to_rgba8(img)));
  }
}

TEST(ContentName, PicturesThatDifferGetTheirOwnNames) {
  const Image base = clipboard_test::pattern_image(6, 4, 4, 8);
  Image last_pixel = base;
  last_pixel.pixels.back() ^= 1;
  Image alpha = clipboard_test::pattern_image(6, 4, 3, 8);
  Image opaque = to_rgba8(alpha);
  opaque.pixels[3] = 254;
  // The same 24 pixels in other shapes.
  Image tall = base, wide = base;
  tall.width = 4, tall.height = 6;
  wide.width = 24, wide.height = 1;
  // 16-bit pictures that differ only below 8 bits, and one against its 8-bit form.
  const Image deep = clipboard_test::pattern_image(6, 4, 3, 16);
  Image low_bits = deep;
  low_bits.pixels[0] ^= 1;  // the low byte of the first sample
  ASSERT_EQ(to_rgba8(deep).pixels, to_rgba8(low_bits).pixels);
  const std::uint64_t names[] = {content_hash(base),   content_hash(last_pixel), content_hash(alpha),
                                 content_hash(opaque), content_hash(tall),       content_hash(wide),
                                 content_hash(deep),   content_hash(low_bits),   content_hash(to_rgba8(deep))};
  for (size_t i = 0; i < std::size(names); ++i) {
    for (size_t j = i + 1; j < std::size(names); ++j) EXPECT_NE(names[i], names[j]) << i << " and " << j;
  }
  EXPECT_EQ(image_file_name(18446744073709551615ULL), "18446744073709551615.png");
  EXPECT_EQ(image_file_name(7), "7.png");
}

TEST(Saving, FoldersAndAtomicReplace) {
  TempDir dir;
  const std::string nested = dir.path + "/a/b/c";
  EXPECT_FALSE(create_folder_all(nested));
  EXPECT_FALSE(create_folder_all(nested + "/"));
  EXPECT_TRUE(std::filesystem::is_directory(nested));
  write_file(dir.path + "/file", "x");
  EXPECT_EQ(create_folder_all(dir.path + "/file"), "File exists (os error 17)");
  EXPECT_EQ(create_folder_all(dir.path + "/file/sub"), "Not a directory (os error 20)");
  // Links in the folder's place: through a file, and to nothing.
  std::filesystem::create_symlink(dir.path + "/file/sub", dir.path + "/through");
  std::filesystem::create_symlink(dir.path + "/missing", dir.path + "/nowhere");
  EXPECT_EQ(create_folder_all(dir.path + "/through"), "Not a directory (os error 20)");
  EXPECT_EQ(create_folder_all(dir.path + "/nowhere"), "File exists (os error 17)");

  EXPECT_EQ(join_path("/x", "1.png"), "/x/1.png");
  EXPECT_EQ(join_path("/x/", "1.png"), "/x/1.png");

  const std::string target = nested + "/1.png";
  EXPECT_FALSE(write_file_atomic(target, "first"));
  EXPECT_FALSE(write_file_atomic(target, "second"));
  EXPECT_EQ(read_file(target), "second");
  size_t entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(nested)) ++entries;
  EXPECT_EQ(entries, 1u);  // no temporary file left behind
  EXPECT_EQ(write_file_atomic(dir.path + "/none/1.png", "x"), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace clipboard
