#include "shell/core/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace shell {
namespace {

TEST(Utf8, WellFormedSequencesOnly) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ascii", true},
      {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", true},            // Hebrew
      {"\xe2\x82\xac \xf0\x9f\x98\x80", true},               // three and four bytes
      {"\xf4\x8f\xbf\xbf", true},                            // U+10FFFF
      {"\xc0\xaf", false},                                   // overlong
      {"\xe0\x80\xaf", false},                               // overlong, three bytes
      {"\xed\xa0\x80", false},                               // surrogate
      {"\xf4\x90\x80\x80", false},                           // above U+10FFFF
      {"\xe2\x82", false},                                   // cut short
      {"\x80", false},                                       // lone continuation
      {"\xff", false},
      {std::string("nul \0 inside", 12), true},
      // the bad byte inside and after runs of eight ASCII bytes
      {"abcdefghijklm\xff" "nopqrstuvwxyz", false},
      {"abcdefgh" "ijklmnop" "\xc3\xa9", true},
      {"abcdefgh" "ijklmnop" "\xc3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.text), c.valid) << c.text;
}

// One U+FFFD for each longest start of a sequence, or for a byte that starts none.
TEST(Utf8, LossyReplacesEachIllFormedSequenceOnce) {
  const std::string R = "\xEF\xBF\xBD";
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"a\xE2\x82" "b\xF0\x9F\x98" "c", "a" + R + "b" + R + "c"},
      {"\xF0\x9F\x98", R},                        // cut short at the end
      {"\x80\x80\x80", R + R + R},                // continuation bytes start nothing
      {"\xE0\x80\xAF", R + R + R},                // overlong: E0 needs A0..BF next
      {"\xF4\x8F\xBF\xBF\xF4\x90", "\xF4\x8F\xBF\xBF" + R + R},
      {"\xC3\xA9\xC3", "\xC3\xA9" + R},
      {"abcdefghijklmnop\xFFqrstuvwx", "abcdefghijklmnop" + R + "qrstuvwx"},  // past the eight-byte runs
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_lossy(c.in), c.out) << c.in;
}

TEST(Utf8, AppendsCodePointsAndWhatUtf8CannotHoldAsOneReplacement) {
  const std::string R = "\xEF\xBF\xBD";
  const struct {
    char32_t cp;
    std::string out;
  } cases[] = {
      {U'A', "A"},          {0x7F, "\x7F"},           {0x80, "\xC2\x80"},   {0x5E9, "\xD7\xA9"},
      {0xFFFF, "\xEF\xBF\xBF"}, {0x1F600, "\xF0\x9F\x98\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, R},          {0xDFFF, R},               {0x110000, R},
  };
  for (const auto& c : cases) {
    std::string out;
    append_utf8(out, c.cp);
    EXPECT_EQ(out, c.out) << static_cast<unsigned>(c.cp);
  }
}

TEST(Utf8, CutsFallOnTheStartOfACharacter) {
  const std::string s = "a\xD7\xA9\xF0\x9F\x98\x80";  // 1 + 2 + 4 bytes
  const struct {
    std::size_t at;
    bool start;
    std::size_t before;
  } cases[] = {{0, true, 0}, {1, true, 1}, {2, false, 1}, {3, true, 3}, {4, false, 3},
               {6, false, 3}, {7, true, 7}, {99, true, 7}};
  for (const auto& c : cases) {
    EXPECT_EQ(is_utf8_char_start(s, c.at), c.start) << c.at;
    EXPECT_EQ(utf8_char_start_before(s, c.at), c.before) << c.at;
  }
}

// A page counts a text in UTF-16 units: a character past U+FFFF is two.
TEST(Utf8, CountsAndCutsInUtf16Units) {
  const std::string s = "a\xD7\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a, shin, euro, a face, z
  const struct {
    std::string text;
    std::uint64_t units;
  } lengths[] = {
      {"", 0},
      {s, 6},
      {"abcdefghijklmnopq", 17},                   // past runs of eight ASCII bytes
      {"abcdefg\xF0\x9F\x98\x80hijklmnop", 18},  // a pair across a run's end
      {std::string("a\0b", 3), 3},
      {"\xF4\x8F\xBF\xBF\xEF\xBF\xBD\xE2\x80\x8F", 4},
  };
  for (const auto& c : lengths) EXPECT_EQ(utf16_length(c.text), c.units) << c.text;
  const struct {
    std::uint64_t units;
    std::size_t bytes;
  } cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 6},
               {4, 6},  // never half of the face's pair
               {5, 10}, {6, 11}, {99, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    EXPECT_EQ(utf16_start(s, c.units), s.substr(0, c.bytes));
  }
}

}  // namespace
}  // namespace shell
