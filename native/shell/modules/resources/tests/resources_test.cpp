#include <gtest/gtest.h>

#include "module_harness.h"
#include "resources_module.h"

using namespace shell::modules;

namespace {
struct Probe : Resource {
  explicit Probe(int* closed) : closed(closed) {}
  void close() override { ++*closed; }
  int* closed;
};
}  // namespace

TEST(Resources, CloseReleasesOnceAndUnknownIdsFail) {
  auto table = std::make_shared<ResourceTable>();
  int closed = 0;
  auto rid = table->add(std::make_shared<Probe>(&closed));
  shell::testing::HarnessApp app;
  auto module = resources_module(table);

  auto first = shell::testing::call(module, app, "close", {{"rid", rid}});
  EXPECT_TRUE(first.ok) << first.error;
  EXPECT_EQ(closed, 1);
  auto again = shell::testing::call(module, app, "close", {{"rid", rid}});
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(shell::testing::call(module, app, "close", {{"rid", "x"}}).ok);
}

TEST(Resources, TakeChecksTheType) {
  ResourceTable table;
  int closed = 0;
  auto rid = table.add(std::make_shared<Probe>(&closed));
  struct Other : Resource {};
  EXPECT_EQ(table.take<Other>(rid), nullptr);
  EXPECT_NE(table.get<Probe>(rid), nullptr);
  EXPECT_NE(table.take<Probe>(rid), nullptr);
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(closed, 0);
}

#include "codec.h"

TEST(Codec, Base64RoundTripsEveryTailLength) {
  for (std::string s : {std::string(""), std::string("a"), std::string("ab"), std::string("abc"),
                        std::string("\x00\xff\x10\x80", 4)}) {
    auto back = base64_decode(base64_encode(s));
    ASSERT_TRUE(back) << s;
    EXPECT_EQ(*back, s);
  }
  EXPECT_EQ(base64_encode("hello"), "aGVsbG8=");
  EXPECT_EQ(*base64_decode("aGVsbG8"), "hello");
  EXPECT_FALSE(base64_decode("aGV$bG8="));
  EXPECT_FALSE(base64_decode("a"));
}

TEST(Codec, InvalidUtf8IsReplacedNotDropped) {
  EXPECT_TRUE(is_valid_utf8("שלום"));
  EXPECT_EQ(utf8_lossy("a\xffz"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
}
