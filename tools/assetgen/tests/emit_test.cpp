#include "emit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CppStringLiteral, EscapesWhatCouldChangeMeaning) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "\"\""},
      {"abc /-_", "\"abc /-_\""},
      {"\"\\?", "\"\\042\\134\\077\""},          // quote, backslash, trigraph start
      {std::string("\0" "7", 2), "\"\\0007\""},  // a digit behind an escape stays a digit
      {"\xff\n\x7f", "\"\\377\\012\\177\""},
  };
  for (const auto& [bytes, literal] : cases) EXPECT_EQ(assetgen::cpp_string_literal(bytes), literal);
  EXPECT_EQ(assetgen::cpp_string_literal("abcde", 2), "\"ab\"\n\"cd\"\n\"e\"");
}

TEST(ReadPngRgba, ConvertsEveryColourTypeToRgba) {
  std::string error;
  const struct {
    const char* file;
    int width, height;
    std::vector<unsigned char> rgba;
  } cases[] = {
      {"/palette_2x1.png", 2, 1, {255, 0, 0, 255, 0, 255, 0, 255}},
      {"/gray_alpha_1x2.png", 1, 2, {128, 128, 128, 255, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto image = assetgen::read_png_rgba(std::string(ASSETGEN_FIXTURE_PNG) + c.file, error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_EQ(image->rgba, c.rgba) << c.file;
  }
  EXPECT_FALSE(assetgen::read_png_rgba(std::string(ASSETGEN_FIXTURE_PNG) + "/missing.png", error));
  EXPECT_NE(error.find("missing.png"), std::string::npos);
  EXPECT_FALSE(assetgen::read_png_rgba(std::string(ASSETGEN_FIXTURE_DIST) + "/index.html", error));
}

}  // namespace
