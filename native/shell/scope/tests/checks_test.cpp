#include <gtest/gtest.h>

#include "shell/scope/checks.h"

namespace shell::scope {
namespace {

// Where a row puts its values: the call's command scope or the module's global one.
enum class In { Command, Global };

CallScopes scopes_of(std::vector<Json> allow, std::vector<Json> deny = {}, In where = In::Command) {
  CallScopes s;
  (where == In::Command ? s.command_allow : s.global_allow) = std::move(allow);
  (where == In::Command ? s.command_deny : s.global_deny) = std::move(deny);
  return s;
}

TEST(PathScope, Table) {
  struct Case {
    std::vector<Json> allow, deny;
    In where;
    PathRules rules;
    const char* path;
    const char* admitted;  // the normalized path, or nullptr: refused
  } cases[] = {
      // every path, settings files that begin with a dot included
      {{"**/*"}, {}, In::Global, {}, "/home/u/.local/share/ai.tervox.agent/.store.json",
       "/home/u/.local/share/ai.tervox.agent/.store.json"},
      {{"**/*"}, {}, In::Global, {}, "/x", "/x"},
      {{"**/*"}, {}, In::Global, {}, "/", "/"},
      {{"**/*"}, {}, In::Command, {}, "/a/../b/./c", "/b/c"},
      // dot files when the configuration asks for a literal dot
      {{"**/*"}, {}, In::Global, {.literal_leading_dot = true}, "/home/u/.store.json", nullptr},
      {{"**/*"}, {}, In::Global, {.literal_leading_dot = true}, "/home/.u/store.json", nullptr},
      {{"**/*"}, {}, In::Global, {.literal_leading_dot = true}, "/home/u/store.json", "/home/u/store.json"},
      {{"/home/u/.*"}, {}, In::Global, {.literal_leading_dot = true}, "/home/u/.store.json", "/home/u/.store.json"},
      // one name per "*" and "?", folders for "**"
      {{"/data/*"}, {}, In::Command, {}, "/data/a.txt", "/data/a.txt"},
      {{"/data/*"}, {}, In::Command, {}, "/data/sub/a.txt", nullptr},
      {{"/data/**"}, {}, In::Command, {}, "/data/sub/a.txt", "/data/sub/a.txt"},
      {{"/data/**/*.png"}, {}, In::Command, {}, "/data/a.png", "/data/a.png"},
      {{"/data/**/*.png"}, {}, In::Command, {}, "/data/i/j/a.png", "/data/i/j/a.png"},
      {{"/data/**/*.png"}, {}, In::Command, {}, "/data/i/a.jpg", nullptr},
      {{"/data/?.txt"}, {}, In::Command, {}, "/data/a.txt", "/data/a.txt"},
      {{"/data/?.txt"}, {}, In::Command, {}, "/data/ab.txt", nullptr},
      {{"/data/?"}, {}, In::Command, {}, "/data//", nullptr},
      // character classes
      {{"/img/[0-9].png"}, {}, In::Command, {}, "/img/7.png", "/img/7.png"},
      {{"/img/[0-9].png"}, {}, In::Command, {}, "/img/a.png", nullptr},
      {{"/img/[!0-9].png"}, {}, In::Command, {}, "/img/a.png", "/img/a.png"},
      {{"/img/[!a]x"}, {}, In::Command, {}, "/img//x", nullptr},
      // {"path": …} values, and values that are neither
      {{Json{{"path", "/tmp/**"}}}, {}, In::Command, {}, "/tmp/a", "/tmp/a"},
      {{Json{{"url", "/tmp/**"}}, 7}, {}, In::Command, {}, "/tmp/a", nullptr},
      // a malformed allow pattern admits nothing
      {{"/tmp/[a"}, {}, In::Command, {}, "/tmp/[a", nullptr},
      // deny entries win, also across ".." and between command and global scopes
      {{"**/*"}, {"/etc/**"}, In::Global, {}, "/etc/passwd", nullptr},
      {{"**/*"}, {"/etc/**"}, In::Global, {}, "/tmp/../etc/passwd", nullptr},
      {{"**/*"}, {"/etc/**"}, In::Global, {}, "/tmp/etc", "/tmp/etc"},
      {{"**/*"}, {Json{{"path", "/etc/**"}}}, In::Command, {}, "/etc/x", nullptr},
      // a deny value that cannot be read refuses everything
      {{"**/*"}, {"/tmp/[a"}, In::Command, {}, "/home/u/a", nullptr},
      {{"**/*"}, {42}, In::Command, {}, "/home/u/a", nullptr},
      // no allow value, or not an absolute path
      {{}, {}, In::Command, {}, "/tmp/a", nullptr},
      {{"**/*"}, {}, In::Command, {}, "relative/path", nullptr},
      {{"**/*"}, {}, In::Command, {}, "", nullptr},
      {{"**/*"}, {}, In::Command, {}, "./x", nullptr},
  };
  for (const Case& c : cases) {
    auto r = check_path(scopes_of(c.allow, c.deny, c.where), c.path, c.rules);
    if (c.admitted) {
      EXPECT_TRUE(r.ok()) << c.path << ": " << r.error;
      EXPECT_EQ(r.path, c.admitted) << c.path;
    } else {
      EXPECT_FALSE(r.ok()) << c.path << " admitted as " << r.path;
    }
  }
}

TEST(PathScope, RefusalsSayWhy) {
  EXPECT_EQ(check_path({}, "/tmp/a").error, "forbidden path: /tmp/a");
  EXPECT_EQ(check_path(scopes_of({"**/*"}), "tmp/a").error, "path must be absolute: tmp/a");
  EXPECT_FALSE(check_path(scopes_of({"**/*"}), std::string_view("/tmp/a\0b", 8)).ok());
}

// One folder as the whole scope, its name taken literally even where it
// holds what a pattern would read as wildcards.
TEST(PathScope, InsideOneFolder) {
  struct Case {
    const char* folder;
    const char* path;
    const char* admitted;  // nullptr: refused
  };
  const Case cases[] = {
      {"/home/u/.local/share/app", "/home/u/.local/share/app/h.db", "/home/u/.local/share/app/h.db"},
      {"/home/u/.local/share/app", "/home/u/.local/share/app/sub/./h.db", "/home/u/.local/share/app/sub/h.db"},
      {"/home/u/.local/share/app", "/home/u/.local/share/app/../notes.txt", nullptr},
      {"/home/u/.local/share/app", "/home/u/.local/share/appx/h.db", nullptr},
      {"/home/u/.local/share/app", "/home/u/.local/share/app", nullptr},
      {"/home/u/.local/share/app/", "/home/u/.local/share/app/.h.db", "/home/u/.local/share/app/.h.db"},
      {"/home/u/.local/share/app", "relative/h.db", nullptr},
      {"/data/[x]*?", "/data/[x]*?/h.db", "/data/[x]*?/h.db"},
      {"/data/[x]*?", "/data/x-any/h.db", nullptr},
      {"relative", "/relative/h.db", nullptr},
  };
  for (const auto& c : cases) {
    auto r = shell::scope::check_path_inside(c.folder, c.path);
    EXPECT_EQ(r.ok(), c.admitted != nullptr) << c.folder << " " << c.path << ": " << r.error;
    if (c.admitted) EXPECT_EQ(r.path, c.admitted) << c.path;
  }
}

TEST(HttpScope, Table) {
  struct Case {
    std::vector<Json> allow, deny;
    In where;
    const char* url;
    bool allowed;
  } cases[] = {
      {{Json{{"url", "https://api.example.com/*"}}}, {}, In::Command, "https://api.example.com/webhook/v2", true},
      {{"https://api.example.com/*"}, {}, In::Command, "https://API.example.com:443/a/../b", true},
      {{"https://api.example.com/*"}, {}, In::Global, "https://api.example.com/x", true},
      {{"https://api.example.com/*"}, {}, In::Command, "http://api.example.com/x", false},
      {{"https://api.example.com/*"}, {}, In::Command, "https://api.example.com:8443/x", false},
      {{"https://api.example.com/*"}, {}, In::Command, "https://api.example.com.evil.test/x", false},
      {{"https://api.example.com/*"}, {}, In::Command, "https://api.example.com@evil.test/", false},
      {{"https://api.example.com/*"}, {}, In::Command, "not a url", false},
      {{"https://*/*"}, {Json{{"url", "https://blocked.test/*"}}}, In::Command, "https://fine.test/x", true},
      {{"https://*/*"}, {Json{{"url", "https://blocked.test/*"}}}, In::Command, "https://blocked.test/x", false},
      {{"https://*/*"}, {"https://blocked.test/*"}, In::Global, "https://blocked.test/x", false},
      {{"https://*/*"}, {Json{{"path", "https://blocked.test/*"}}}, In::Command, "https://fine.test/x", false},
      {{Json{{"path", "https://api.example.com/*"}}}, {}, In::Command, "https://api.example.com/x", false},
      {{}, {}, In::Command, "https://api.example.com/x", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(http_url_allowed(scopes_of(c.allow, c.deny, c.where), c.url), c.allowed) << c.url;
}

TEST(ProgramScope, Table) {
  const Json ocr_any = {{"name", "bin/ocr"}, {"sidecar", true}, {"args", true}};
  const Json ocr_none = {{"name", "bin/ocr"}, {"sidecar", true}, {"args", false}};
  const Json ocr_missing = {{"name", "bin/ocr"}, {"sidecar", true}};
  const Json ocr_fixed = {{"name", "bin/ocr"}, {"sidecar", true}, {"args", {"-v"}}};
  const Json ocr_png = Json::parse(R"({"name": "bin/ocr", "sidecar": true,
                                       "args": [{"validator": "^/[^\\n]+\\.png$"}]})");
  const Json bad_validator = Json::parse(R"({"name": "bin/ocr", "sidecar": true, "args": [{"validator": "("}]})");
  struct Case {
    std::vector<Json> allow, deny;
    In where;
    const char* program;
    bool sidecar;
    std::vector<std::string> args;
    bool allowed;
  } cases[] = {
      {{ocr_any}, {}, In::Command, "bin/ocr", true, {}, true},
      {{ocr_any}, {}, In::Command, "bin/ocr", true, {"/tmp/a b; rm -rf ~", "--x"}, true},
      {{ocr_any}, {}, In::Global, "bin/ocr", true, {"x"}, true},
      {{ocr_any}, {}, In::Command, "bin/ocr", false, {}, false},  // the same name from PATH
      {{ocr_any}, {}, In::Command, "ocr", true, {}, false},
      {{ocr_any}, {}, In::Command, "bin/sh", true, {}, false},
      {{ocr_none}, {}, In::Command, "bin/ocr", true, {}, true},
      {{ocr_none}, {}, In::Command, "bin/ocr", true, {"x"}, false},
      {{ocr_missing}, {}, In::Command, "bin/ocr", true, {"x"}, false},
      {{ocr_fixed}, {}, In::Command, "bin/ocr", true, {"-v"}, true},
      {{ocr_fixed}, {}, In::Command, "bin/ocr", true, {"-x"}, false},
      {{ocr_fixed}, {}, In::Command, "bin/ocr", true, {"-v", "-v"}, false},
      // validators match the whole argument
      {{ocr_png}, {}, In::Command, "bin/ocr", true, {"/tmp/a.png"}, true},
      {{ocr_png}, {}, In::Command, "bin/ocr", true, {"/tmp/a b; rm -rf ~.png"}, true},
      {{ocr_png}, {}, In::Command, "bin/ocr", true, {"--help"}, false},
      {{ocr_png}, {}, In::Command, "bin/ocr", true, {"/tmp/a.png.sh"}, false},
      {{ocr_png}, {}, In::Command, "bin/ocr", true, {}, false},
      {{bad_validator}, {}, In::Command, "bin/ocr", true, {"x"}, false},
      // deny entries
      {{ocr_any}, {Json{{"name", "bin/ocr"}}}, In::Command, "bin/ocr", true, {}, false},
      {{ocr_any}, {Json{{"name", "bin/ocr"}}}, In::Global, "bin/ocr", true, {}, false},
      {{ocr_any}, {Json{{"name", "bin/other"}}}, In::Command, "bin/ocr", true, {}, true},
      {{ocr_any}, {"bin/ocr"}, In::Command, "bin/ocr", true, {}, false},  // unreadable
      {{}, {}, In::Command, "bin/ocr", true, {}, false},
  };
  for (const Case& c : cases) {
    auto error = check_program(scopes_of(c.allow, c.deny, c.where), c.program, c.sidecar, c.args);
    EXPECT_EQ(error.empty(), c.allowed) << c.program << " (" << c.args.size() << " args): " << error;
    if (!c.allowed) EXPECT_NE(error.find("not allowed"), std::string::npos) << error;
  }
}

TEST(LinkRule, Table) {
  struct Case {
    const char* link;
    const char* refusal;  // nullptr: opened; else a part of the refusal
  } cases[] = {
      {"https://example.com/a?b=1", nullptr},
      {"http://localhost:8080/", nullptr},
      {"HTTPS://EXAMPLE.COM", nullptr},
      {"https://[::1]:8443/x", nullptr},
      {"https://user@example.com/", nullptr},
      {"mailto:user@example.com", nullptr},
      {"MailTo:user@example.com", nullptr},
      {"file:///etc/passwd", "\"file:\""},
      {"FILE:///etc/passwd", "\"file:\""},
      {"smb://server/share", "\"smb:\""},
      {"javascript:alert(1)", "\"javascript:\""},
      {"tervox://localhost/index.html", "\"tervox:\""},
      {"asset://localhost/%2Fetc%2Fpasswd", "\"asset:\""},
      {"/home/u/report.pdf", "not a link"},
      {"www.example.com", "not a link"},
      {"1http://example.com", "not a link"},
      {"", "not a link"},
      {"https://", "not a valid web address"},
      {"https:example.com", "not a valid web address"},
      {"https://:443/", "not a valid web address"},
      {"https://example.com:80x/", "not a valid web address"},
      {"https://[]/", "not a valid web address"},
      {"https://a b.com", "spaces"},
      {"https://a.com/\tx", "control characters"},
      {"mailto:", "empty"},
  };
  for (const Case& c : cases) {
    auto error = check_link(c.link);
    if (!c.refusal) {
      EXPECT_EQ(error, "") << c.link;
    } else {
      EXPECT_NE(error.find("refusing to open"), std::string::npos) << c.link << ": " << error;
      EXPECT_NE(error.find(c.refusal), std::string::npos) << c.link << ": " << error;
    }
  }
}

}  // namespace
}  // namespace shell::scope
