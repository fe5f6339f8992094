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

}  // namespace
}  // namespace shell
