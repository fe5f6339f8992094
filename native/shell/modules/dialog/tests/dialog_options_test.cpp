#include "dialog_options.h"

#include <gtest/gtest.h>

using namespace shell::modules;
using shell::Json;

TEST(DialogOptions, MessageOptionsAndTheirErrors) {
  MessageOptions o;
  ASSERT_FALSE(read_message_options({{"message", "Sure?"}, {"title", "T"}, {"kind", "warning"}, {"okLabel", "Go"}}, o));
  EXPECT_EQ(o.message, "Sure?");
  EXPECT_EQ(o.kind, MessageKind::Warning);
  EXPECT_EQ(o.ok_label, "Go");
  EXPECT_FALSE(o.cancel_label);
  struct Case {
    Json args;
    const char* error;
  } cases[] = {
      {Json::object(), "message must be text"},
      {{{"message", 3}}, "message must be text"},
      {{{"message", "m"}, {"kind", "fatal"}}, "kind must be \"info\", \"warning\" or \"error\", not \"fatal\""},
      {{{"message", "m"}, {"title", 1}}, "title must be text"},
  };
  for (const auto& c : cases) {
    MessageOptions m;
    EXPECT_EQ(read_message_options(c.args, m).value_or(""), c.error) << c.args.dump();
  }
}

TEST(DialogOptions, FiltersBecomeGlobPatterns) {
  FileOptions o;
  ASSERT_FALSE(read_file_options(
      {{"multiple", true}, {"filters", {{{"name", "Images"}, {"extensions", {"png", ".jpg", "*"}}}}}}, o));
  EXPECT_TRUE(o.multiple);
  ASSERT_EQ(o.filters.size(), 1u);
  EXPECT_EQ(o.filters[0].patterns, (std::vector<std::string>{"*.png", "*.jpg", "*"}));
  FileOptions bad;
  EXPECT_EQ(read_file_options({{"filters", {{{"name", "x"}}}}}, bad).value_or(""),
            "filters must be a list of {name, extensions}");
  EXPECT_EQ(read_file_options({{"directory", "yes"}}, bad).value_or(""), "directory must be true or false");
}
