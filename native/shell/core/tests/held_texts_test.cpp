#include "shell/core/held_texts.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

std::string text_of(char c, std::size_t n = HeldTexts::kMinLength) { return std::string(n, c); }

TEST(HeldTexts, KeepsAFewRecentLongTextsOfTheirOwnDocument) {
  HeldTexts held;
  EXPECT_EQ(held.hold(1, text_of('s', HeldTexts::kMinLength - 1)), 0u);
  EXPECT_EQ(held.hold(1, text_of('h', HeldTexts::kMaxBytes + 1)), 0u);
  std::vector<std::uint64_t> numbers;
  for (char c : {'a', 'b', 'c', 'd', 'e'}) numbers.push_back(held.hold(1, text_of(c)));
  EXPECT_EQ(held.find(1, numbers[0]), nullptr) << "the oldest beyond the count is let go";
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    ASSERT_NE(held.find(1, numbers[i]), nullptr);
    EXPECT_EQ((*held.find(1, numbers[i]))[0], "abcde"[i]);
  }
  EXPECT_EQ(held.find(2, numbers[4]), nullptr) << "another document never sees them";

  // Bytes count too: a text of almost the whole allowance pushes out the rest.
  auto big = held.hold(1, text_of('z', HeldTexts::kMaxBytes - HeldTexts::kMinLength / 2));
  EXPECT_NE(held.find(1, big), nullptr);
  EXPECT_EQ(held.find(1, numbers[4]), nullptr);
  held.clear();
  EXPECT_EQ(held.find(1, big), nullptr);
}

TEST(HeldTexts, RestoresTheNamedPlacesOrRefusesTheCall) {
  auto kept = std::make_shared<const std::string>("the long text");
  auto change = std::make_shared<const std::string>("a change's text");
  // 7: a text the page was answered with; ["clip", 4]: one a plugin holds.
  auto find = [&](const Json& name) -> std::shared_ptr<const std::string> {
    if (name == Json(7)) return kept;
    return name == Json::parse(R"(["clip",4])") ? change : nullptr;
  };
  const Json args = Json::parse(R"({"db":"x","values":["id",null,null,3],"deep":{"v":[null]},"set":"no"})");
  struct Case {
    const char* refs;
    bool ok;
    const char* expect;  // the arguments after, when ok
  };
  const Case cases[] = {
      {R"([[["values",1],7],[["values",2],7]])", true,
       R"({"db":"x","values":["id","the long text","the long text",3],"deep":{"v":[null]},"set":"no"})"},
      {R"([[["deep","v",0],7]])", true, R"({"db":"x","values":["id",null,null,3],"deep":{"v":["the long text"]},"set":"no"})"},
      {R"([[["values",1],["clip",4]],[["values",2],7]])", true,
       R"({"db":"x","values":["id","a change's text","the long text",3],"deep":{"v":[null]},"set":"no"})"},
      {R"([])", true, nullptr},
      {R"([[["values",1],["clip",5]]])", false, nullptr},  // no longer held
      {R"([[["values",1],["clip"]]])", false, nullptr},
      {R"([[["values",1],[4,"clip"]]])", false, nullptr},
      {R"([[["values",1],["clip",-4]]])", false, nullptr},
      {R"([[["values",1],8]])", false, nullptr},    // no longer held
      {R"([[["values",9],7]])", false, nullptr},    // past the end
      {R"([[["missing"],7]])", false, nullptr},     // no such key
      {R"([[["values",0],7]])", false, nullptr},    // the page left something else there
      {R"([[["set"],7]])", false, nullptr},
      {R"([[[],7]])", false, nullptr},              // the arguments themselves
      {R"([[["values","1"],7]])", false, nullptr},  // a key into a list
      {R"([[["values",1],-7]])", false, nullptr},
      {R"([[["values",1]]])", false, nullptr},
      {R"({"values":7})", false, nullptr},
  };
  for (const auto& c : cases) {
    Json a = args;
    EXPECT_EQ(restore_held_texts(a, Json::parse(c.refs), find), c.ok) << c.refs;
    if (c.ok) EXPECT_EQ(a, c.expect ? Json::parse(c.expect) : args) << c.refs;
  }
}

}  // namespace
}  // namespace shell
