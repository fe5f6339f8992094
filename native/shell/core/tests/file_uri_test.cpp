#include "shell/core/file_uri.h"

#include <gtest/gtest.h>

namespace {

TEST(FileUri, LocalFileUrisBecomePathsDecodedOnce) {
  struct Case {
    const char* uri;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///tmp/a.txt", "/tmp/a.txt"},
      {"file://localhost/tmp/a.txt", "/tmp/a.txt"},
      {"file://LocalHost/tmp/a.txt", "/tmp/a.txt"},
      {"file:/tmp/a.txt", "/tmp/a.txt"},
      {"FILE:///tmp/a.txt", "/tmp/a.txt"},
      {"File:/tmp/a.txt", "/tmp/a.txt"},
      // Decoded exactly once: an escaped "%" stays a "%".
      {"file:///tmp/files/100%25%20done.txt", "/tmp/files/100% done.txt"},
      {"file:///tmp/files/a%2541.txt", "/tmp/files/a%41.txt"},
      {"file:///tmp/%D7%A9%C3%A9.txt", "/tmp/\xD7\xA9\xC3\xA9.txt"},
      {"file:///tmp/%e2%82%ac", "/tmp/\xE2\x82\xAC"},
      {"file:///tmp/a%2Fb", "/tmp/a/b"},
      {"file:///", "/"},
      // Other hosts, relative and empty paths.
      {"file://otherhost/tmp/a.txt", std::nullopt},
      {"file://localhost.example/tmp/a.txt", std::nullopt},
      {"file://localhost", std::nullopt},
      {"file:relative.txt", std::nullopt},
      {"file:", std::nullopt},
      {"relative.txt", std::nullopt},
      {"/tmp/bare/path", std::nullopt},
      {"http://example.com/a.txt", std::nullopt},
      {"files:///tmp/a", std::nullopt},
      // Malformed: bad or cut escapes, query or fragment, NUL, not UTF-8.
      {"file:///tmp/100%", std::nullopt},
      {"file:///tmp/100%2", std::nullopt},
      {"file:///tmp/%zz", std::nullopt},
      {"file:///tmp/a?b", std::nullopt},
      {"file:///tmp/a#b", std::nullopt},
      {"file:///tmp/a%00b", std::nullopt},
      {"file:///tmp/%FF", std::nullopt},
      {"file:///tmp/%C3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::file_uri_to_path(c.uri), c.path) << c.uri;
}

}  // namespace
