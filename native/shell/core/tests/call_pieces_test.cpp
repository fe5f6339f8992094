#include "shell/core/call_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace shell {
namespace {

// One posted text: what the page's engine measured, and what its conversion gave.
struct Posted {
  std::string bytes;
  double units;
  bool well_formed = true;
};

// A call posted in pieces, as the channel takes it: the joined text, or the first refusal.
std::string take_call(CallPieces& pieces, const std::vector<Posted>& posted) {
  for (std::size_t i = 0; i < posted.size(); ++i) {
    const auto& p = posted[i];
    std::string why = pieces.admit({p.units, p.well_formed});
    if (why.empty()) why = CallPieces::check(p.bytes, p.units);
    if (!why.empty()) {
      pieces.clear();
      return "refused: " + why;
    }
    pieces.add(p.bytes, p.units);
  }
  return pieces.take();
}

TEST(CallPieces, JoinsWholePiecesAndRefusesAnyThatLostUnits) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  struct Case {
    const char* name;
    std::vector<Posted> posted;
    std::string want;
  } cases[] = {
      {"one piece", {{"[\"ab\"]", 6}}, "[\"ab\"]"},
      {"pieces ending before a pair", {{"[\"a", 3}, {emoji + emoji, 4}, {"\"]", 2}}, "[\"a" + emoji + emoji + "\"]"},
      {"every plane", {{"\"\xC3\xA9\xD7\xA9\xE2\x80\x8F", 4}, {"\xF4\x8F\xBF\xBF\"", 3}},
       "\"\xC3\xA9\xD7\xA9\xE2\x80\x8F\xF4\x8F\xBF\xBF\""},
      // The engine stopped at half a pair: the rest of the piece is gone.
      {"a piece converted short", {{"[\"a", 3}, {"bc", 4}, {"\"]", 2}}, "refused: call refused: its text did not arrive whole (2 of 4 characters)"},
      {"a last piece converted short", {{"[\"a", 3}, {"\"", 2}}, "refused: call refused: its text did not arrive whole (1 of 2 characters)"},
      {"a piece that came out longer", {{"[\"a", 3}, {emoji, 1}}, "refused: call refused: its text did not arrive whole (2 of 1 characters)"},
      {"half a character left bare", {{"[\"a", 3, false}}, "refused: call refused: its text holds half of a character (a lone surrogate)"},
      {"a length the engine could not tell", {{"[]", -1}}, "refused: call refused: its text is longer than 10 characters"},
      {"pieces past the bound", {{"[\"abc", 5}, {"defg\"]", 6}}, "refused: call refused: its text is longer than 10 characters"},
      {"pieces up to the bound", {{"[\"abc", 5}, {"def\"]", 5}}, "[\"abcdef\"]"},
  };
  for (const auto& c : cases) {
    CallPieces pieces(10);
    EXPECT_EQ(take_call(pieces, c.posted), c.want) << c.name;
    EXPECT_FALSE(pieces.waiting()) << c.name;
    // Nothing of a call stays behind for the next one.
    EXPECT_EQ(take_call(pieces, {{"[1]", 3}}), "[1]") << c.name;
  }
}

}  // namespace
}  // namespace shell
