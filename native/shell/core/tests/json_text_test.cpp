#include "shell/core/json_text.h"

#include <gtest/gtest.h>

#include <random>

namespace shell {
namespace {

// Equal values of equal kinds: the library calls 1 and 1.0 equal.
bool same(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it)
      if (!b.contains(it.key()) || !same(it.value(), b.at(it.key()))) return false;
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!same(a[i], b[i])) return false;
    return true;
  }
  if (a.is_number_float()) return std::signbit(a.get<double>()) == std::signbit(b.get<double>()) && a == b;
  return a == b;
}

void expect_parsed_like_library(const std::string& text) {
  Json expected = Json::parse(text, nullptr, false);
  auto got = parse_json_text(text);
  if (expected.is_discarded()) {
    EXPECT_FALSE(got.has_value()) << "accepted: " << text;
  } else {
    ASSERT_TRUE(got.has_value()) << "refused: " << text;
    EXPECT_TRUE(same(*got, expected)) << text << " gave " << got->dump();
  }
}

TEST(JsonText, ParsesEveryTextAsTheLibraryDoes) {
  const std::vector<std::string> texts = {
      // values of every kind, and white space around them
      "null", "true", "false", " \t\r\n{} \n", "[]", "\"\"", R"({"a":[1,{"b":null}],"c":"d"})",
      R"( { "k" : [ true , false , null ] } )", R"({"a":1,"a":2})",
      // numbers: unsigned, signed, beyond 64 bits, fractions, exponents, negative zero
      "0", "-0", "12345", "-12345", "18446744073709551615", "18446744073709551616", "-9223372036854775808",
      "-9223372036854775809", "1.5", "-0.0", "1e3", "1E+3", "2.5e-3", "1e-400", "1e400", "-1e400",
      "01", "1.", ".5", "-", "+1", "1e", "1e+", "0x10", "NaN", "Infinity",
      // strings: escapes, surrogate pairs, UTF-8 of every length
      R"("a\"b\\c\/d\b\f\n\r\t")", R"("\u0000\u001f\u00e9\u05e9\ud83d\ude00")", "\"\xc3\xa9\xd7\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"",
      R"("\u12")", R"("\x")", "\"a\tb\"",
      "\"\xc0\xaf\"", "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xe2\x82\"", "\"\x80\"", "\"\xff\"",
      // structure errors
      "", " ", "{", "[", "}", "[1,]", "{\"a\":1,}", "{\"a\"}", "{\"a\" 1}", "{1:2}", "[1 2]", "[1]]", "{} {}",
      "tru", "nulls", "\"open", "[\"a\",", "{\"a\":",
  };
  for (const auto& text : texts) expect_parsed_like_library(text);
}

// JSON.stringify writes half of a character (a lone surrogate) as its
// escape: the call is refused and says why, never taken with a stand-in.
TEST(JsonText, RefusesLoneSurrogatesAndSaysSo) {
  const JsonBounds bounds{100, 10};
  const struct {
    const char* text;
    const char* want;  // the text read, or null when refused
    const char* over;
  } cases[] = {
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80", ""},
      {R"("a\uD83D\uDE00b")", "a\xF0\x9F\x98\x80" "b", ""},
      {R"("a\ud800b")", nullptr, "a text in it holds half of a character (a lone surrogate)"},
      {R"("\ude00")", nullptr, "a text in it holds half of a character (a lone surrogate)"},
      {R"("\ud83d")", nullptr, "a text in it holds half of a character (a lone surrogate)"},
      {R"({"k\ud83d":1})", nullptr, "a text in it holds half of a character (a lone surrogate)"},
      {R"("\ud83d\u0041")", nullptr, "a text in it holds half of a character (a lone surrogate)"},
      {R"("\ude00\ud83d")", nullptr, "a text in it holds half of a character (a lone surrogate)"},
      {R"("\ud83d\ud83d\ude00")", nullptr, "a text in it holds half of a character (a lone surrogate)"},
      // no JSON, whatever the surrogate
      {R"("\ud83d\u12")", nullptr, ""},
      {R"("\ud8")", nullptr, ""},
  };
  for (const auto& c : cases) {
    std::string over = "stale";
    auto got = parse_json_text(c.text, bounds, over);
    EXPECT_EQ(over, c.over) << c.text;
    if (c.want) {
      ASSERT_TRUE(got.has_value()) << c.text;
      EXPECT_EQ(got->get<std::string>(), c.want) << c.text;
    } else {
      EXPECT_FALSE(got.has_value()) << c.text;
    }
    expect_parsed_like_library(c.text);
  }
}

TEST(JsonText, ParsesDeepNestingWithoutRecursion) {
  const std::size_t depth = 200000;
  std::string text = std::string(depth, '[') + std::string(depth, ']');
  auto got = parse_json_text(text);
  ASSERT_TRUE(got.has_value());
  EXPECT_FALSE(parse_json_text(std::string(depth, '[') + std::string(depth - 1, ']')).has_value());
}

TEST(JsonText, RefusesAValuePastItsBoundsAndSaysWhich) {
  const JsonBounds bounds{4, 3};
  struct Case {
    const char* name;
    std::string text;
    bool read;
    const char* over;  // which bound refused it, "" for none
  } cases[] = {
      {"members at the bound", "[1,2,{\"a\":3}]", true, ""},
      {"one member past it", "[1,2,3,4,5]", false, "it holds more than 4 members in all"},
      {"members counted across containers", "{\"a\":[1,2],\"b\":[3]}", false, "it holds more than 4 members in all"},
      {"nesting at the bound", "[[[1]]]", true, ""},
      {"one level past it", "[[[[1]]]]", false, "it is nested deeper than 3 levels"},
      {"empty containers open nothing", "[[[[]]]]", true, ""},
      {"not JSON is no bound", "[1,", false, ""},
  };
  for (const auto& c : cases) {
    std::string over = "stale";
    auto v = parse_json_text(c.text, bounds, over);
    EXPECT_EQ(over, c.over) << c.name;
    EXPECT_EQ(v.has_value(), c.read) << c.name;
  }
}

TEST(JsonText, DumpsEveryValueAsTheLibraryDoes) {
  const std::vector<Json> values = {
      nullptr, true, 0, -7, 18446744073709551615ull, 1.5, -0.0, 1e300, std::nan(""),
      "", "plain", "quote \" backslash \\ slash /", std::string("\x01\x08\x09\x0a\x0c\x0d\x1f\x7f", 8),
      std::string("nul \0 inside", 12), "\xc3\xa9\xd7\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
      // invalid UTF-8 becomes U+FFFD
      "bad \xff byte", "cut \xe2\x82", "overlong \xc0\xaf", "surrogate \xed\xa0\x80",
      Json::array({1, "two", Json::object({{"three", 3}})}), Json::object({{"b", 1}, {"a", Json::array()}, {"", "x"}}),
      Json::object({{"k\ney", "v\xffw"}}), Json::binary({1, 2, 3}),
  };
  for (const auto& v : values)
    EXPECT_EQ(dump_json_text(v), v.dump(-1, ' ', false, Json::error_handler_t::replace)) << v.dump(-1, ' ', true, Json::error_handler_t::replace);
}

// Random strings of ASCII, control characters, quotes, valid and broken
// UTF-8 make the same text both ways and parse back the same.
TEST(JsonText, RandomStringsMatchTheLibrary) {
  std::mt19937 rng(7);
  const std::vector<std::string> pieces = {"a", " ", "\"", "\\", "\n", "\x01", "\x7f", "\xc3\xa9", "\xe2\x82\xac",
                                           "\xf0\x9f\x98\x80", "\xff", "\xe2\x82", "\xed\xa0\x80", "/", "u"};
  for (int round = 0; round < 2000; ++round) {
    std::string s;
    const int n = static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) s += pieces[rng() % pieces.size()];
    Json v = Json::object({{s, Json::array({s, static_cast<std::int64_t>(rng()) - (1 << 30)})}});
    const std::string expected = v.dump(-1, ' ', false, Json::error_handler_t::replace);
    const std::string text = dump_json_text(v);
    ASSERT_EQ(text, expected);
    expect_parsed_like_library(text);
    expect_parsed_like_library("\"" + s + "\"");
  }
}

}  // namespace
}  // namespace shell
