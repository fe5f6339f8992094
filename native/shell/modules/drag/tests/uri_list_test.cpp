#include "uri_list.h"

#include <gtest/gtest.h>

using namespace shell::modules;

TEST(UriList, PathsBecomeEncodedFileUris) {
  struct Case {
    const char* path;
    const char* uri;
  } cases[] = {
      {"/tmp/a b.png", "file:///tmp/a%20b.png"},
      {"/tmp/100%/#x", "file:///tmp/100%25/%23x"},
      {"/tmp/שלום.txt", "file:///tmp/%D7%A9%D7%9C%D7%95%D7%9D.txt"},
      {"/tmp/a(1)+b,c=d&e@f:g$h!i~j*k'l", "file:///tmp/a(1)+b,c=d&e@f:g$h!i~j*k'l"},
      {"/tmp/q?;[x]\"<>\\^`{|}", "file:///tmp/q%3F%3B%5Bx%5D%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"/tmp/tab\there", "file:///tmp/tab%09here"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> uris;
    ASSERT_FALSE(file_uris({c.path}, uris)) << c.path;
    EXPECT_EQ(uris.at(0), c.uri) << c.path;
  }
  std::vector<std::string> none;
  EXPECT_EQ(file_uris({"/ok", "relative/x"}, none).value_or(""), "not an absolute path: relative/x");
  EXPECT_EQ(file_uris({""}, none).value_or(""), "not an absolute path: ");
}
