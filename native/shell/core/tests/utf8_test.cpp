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

}  // namespace
}  // namespace shell
