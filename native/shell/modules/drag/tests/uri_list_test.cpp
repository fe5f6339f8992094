#include "uri_list.h"

#include <gtest/gtest.h>

using namespace shell::modules;

TEST(UriList, PathsBecomeEncodedFileUris) {
  std::vector<std::string> uris;
  ASSERT_FALSE(file_uris({"/tmp/a b.png", "/tmp/100%/#x", "/tmp/שלום.txt"}, uris));
  EXPECT_EQ(uris[0], "file:///tmp/a%20b.png");
  EXPECT_EQ(uris[1], "file:///tmp/100%25/%23x");
  EXPECT_EQ(uris[2], "file:///tmp/%D7%A9%D7%9C%D7%95%D7%9D.txt");
  std::vector<std::string> none;
  EXPECT_EQ(file_uris({"/ok", "relative/x"}, none).value_or(""), "not an absolute path: relative/x");
}
