#include <gtest/gtest.h>

#include "shell/scope/glob.h"
#include "shell/scope/url.h"

namespace shell::scope {
namespace {

TEST(Glob, CompileRefusesMalformedPatterns) {
  for (const char* bad : {"[main", "a**", "**a", "***", "[z-a]"}) EXPECT_FALSE(Glob::compile(bad)) << bad;
  for (const char* good : {"*", "main", "pane-?", "[a-c]x", "[!a]", "**", "a/**/b", "**/*", "[]]"})
    EXPECT_TRUE(Glob::compile(good)) << good;
}

TEST(Glob, Matches) {
  struct Case {
    const char* pattern;
    const char* text;
    GlobOptions options;
    bool matches;
  } cases[] = {
      {"*", "main", {}, true},
      {"*", "", {}, true},
      {"main", "main", {}, true},
      {"main", "Main", {}, false},
      {"main", "main ", {}, false},
      {"pane-?", "pane-1", {}, true},
      {"pane-?", "pane-12", {}, false},
      {"[a-c]x", "bx", {}, true},
      {"[!a-c]x", "bx", {}, false},
      {"*", "a/b", {}, true},
      {"*", "a/b", {true, false}, false},
      {"**/*", "/home/u/.store.json", {true, false}, true},
      {"**/*", "/home/u/.store.json", {true, true}, false},
      {"**/*", "/home/u/store.json", {true, true}, true},
      {"/tmp/**", "/tmp/a/b", {true, false}, true},
      {"/tmp/**/x", "/tmp/x", {true, false}, true},
      {"/tmp/**/x", "/tmp/a/b/x", {true, false}, true},
      {"/tmp/*", "/tmp/a/b", {true, false}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Glob::compile(c.pattern)->matches(c.text, c.options), c.matches) << c.pattern << " ~ " << c.text;
}

TEST(Glob, BacktrackingStaysBounded) {
  auto g = Glob::compile("*a*a*a*a*a*a*a*a*b");
  EXPECT_FALSE(g->matches(std::string(200, 'a')));
}

TEST(Url, ParsesAndCanonicalises) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused
  } cases[] = {
      {"https://Api.Example.com/a/b?x=1#y", "https://api.example.com/a/b?x=1#y"},
      {"HTTPS://example.com", "https://example.com/"},
      {"https://example.com:443/", "https://example.com/"},
      {"http://example.com:80/p", "http://example.com/p"},
      {"http://127.0.0.1:8080/p", "http://127.0.0.1:8080/p"},
      {"http://[::1]:8080/", "http://[::1]:8080/"},
      {"https://example.com/a/./b/../c/", "https://example.com/a/c/"},
      {"https://example.com/%2e%2e/x", "https://example.com/x"},
      {"https://example.com/..", "https://example.com/"},
      {"https://user@example.com/", nullptr},
      {"https://example.com\\@evil.test/", nullptr},
      {"https://exa mple.com/", nullptr},
      {"https://example.com:99999/", nullptr},
      {"https://example.com:8x/", nullptr},
      {"https://ex%61mple.com/", nullptr},
      {"https:example.com", nullptr},
      {"https://", nullptr},
      {"//example.com/", nullptr},
      {"1http://example.com/", nullptr},
  };
  for (const Case& c : cases) {
    auto url = parse_url(c.in);
    if (!c.out) {
      EXPECT_FALSE(url) << c.in;
    } else {
      ASSERT_TRUE(url) << c.in;
      EXPECT_EQ(url->serialize(), c.out) << c.in;
    }
  }
}

TEST(UrlPattern, ComponentsMatchSeparately) {
  struct Case {
    const char* pattern;
    const char* url;
    bool matches;
  } cases[] = {
      {"https://example.com/*", "https://example.com/any/path?q", true},
      {"https://example.com/*", "https://example.com:444/", false},
      {"https://example.com:443/*", "https://example.com/", true},
      {"http://127.0.0.1:*/*", "http://127.0.0.1:5000/x", true},
      {"http://127.0.0.1:*/*", "http://127.0.0.1/x", true},
      {"https://*.example.com/*", "https://a.example.com/", true},
      {"https://*.example.com/*", "https://example.com/", false},
      {"https://example.com/api/*", "https://example.com/other", false},
      {"https://example.com/api/*", "https://example.com/api/../other", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UrlPattern::compile(c.pattern)->matches(std::string_view(c.url)), c.matches)
        << c.pattern << " ~ " << c.url;
}

}  // namespace
}  // namespace shell::scope
