#include <gtest/gtest.h>

#include "shell/gtk/file_drop.h"

TEST(FileDrop, UriListBecomesLocalPaths) {
  struct Case {
    std::string list;
    std::vector<std::string> paths;
  } cases[] = {
      {"file:///tmp/a%20b.txt\r\nfile:///home/u/c\r\n", {"/tmp/a b.txt", "/home/u/c"}},
      {"# a comment\r\nfile:///x\n", {"/x"}},
      {"http://example.com/not-a-file\r\nfile:///y", {"/y"}},
      {"file://otherhost/z\r\nfile://localhost/tmp/100%25\r\n", {"/tmp/100%"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::gtk::paths_from_uri_list(c.list), c.paths) << c.list;
}
