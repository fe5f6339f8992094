#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "config/access.h"
#include "shell/core/dispatch.h"
#include "shell/scope/checks.h"

namespace config {
namespace {

using shell::scope::check_path;
using shell::scope::check_program;
using shell::scope::http_url_allowed;

const AccessTable& table() {
  static const AccessTable t = access_table();
  return t;
}

// The id the dispatcher reads from the key.
std::string_view plugin_of(std::string_view key) {
  static std::deque<std::string> ids;  // kept where they are, for the views
  auto parsed = shell::parse_command_key(key);
  return parsed ? std::string_view(ids.emplace_back(parsed->plugin)) : std::string_view();
}

CallSite local(std::string_view key, std::string_view window = "main") {
  return {key, plugin_of(key), window, window, true, "tervox://localhost/"};
}

TEST(AccessTable, HoldsTheGrantsOfThisBuild) {
  EXPECT_FALSE(table().allowed_commands.empty());
  ASSERT_EQ(table().denied_commands.size(), 1u);
  EXPECT_EQ(table().denied_commands.begin()->first, "plugin:window|internal_toggle_maximize");
  EXPECT_TRUE(table().allowed_commands.count("plugin:window|internal_toggle_maximize"));
  ASSERT_EQ(table().global_scopes.size(), 1u);
  EXPECT_EQ(table().global_scopes.at("fs").allow, std::vector<ScopeValue>{"**/*"});
  const std::set<std::string> panel_only = {"plugin:mor-clipboard|ack_change", "plugin:mor-clipboard|ack_changes",
                                            "plugin:mor-clipboard|held_changes"};
  for (const auto& [key, grants] : table().allowed_commands) {
    ASSERT_EQ(grants.size(), 1u) << key;
    EXPECT_TRUE(grants[0].origin.local);
    ASSERT_EQ(grants[0].window_patterns.size(), 1u);
    EXPECT_EQ(grants[0].window_patterns[0].pattern(), panel_only.count(key) ? "main" : "*") << key;
    EXPECT_TRUE(grants[0].webview_patterns.empty());
  }
}

// The held copies are the panel's to write: another page that lets one go
// would take it out of the history unseen.
TEST(Admission, HeldChangesAnswerOnlyThePanel) {
  for (const char* key : {"plugin:mor-clipboard|held_changes", "plugin:mor-clipboard|ack_change",
                          "plugin:mor-clipboard|ack_changes"}) {
    EXPECT_TRUE(admit(table(), local(key, "main")).admitted) << key;
    for (const char* window : {"preference", "agent", "mainx", ""}) {
      Admission a = admit(table(), local(key, window));
      EXPECT_FALSE(a.admitted) << key << " from " << window;
      EXPECT_NE(a.error.find(key), std::string::npos);
    }
  }
}

TEST(Admission, OwnPagesOfEveryWindowOnly) {
  for (const char* window : {"main", "preference", "agent"})
    EXPECT_TRUE(admit(table(), local("plugin:mor-clipboard|read_text", window)).admitted) << window;
  CallSite remote{"plugin:mor-clipboard|read_text", "mor-clipboard", "main", "main", false, "https://example.com/"};
  Admission a = admit(table(), remote);
  EXPECT_FALSE(a.admitted);
  EXPECT_NE(a.error.find("plugin:mor-clipboard|read_text"), std::string::npos);
}

TEST(Admission, RefusesWithATextNamingTheCommand) {
  const char* refused[] = {
      "plugin:mor-clipboard|Read_text",  "plugin:Mor-clipboard|read_text",
      "plugin:mor-clipboard|read_text ", " plugin:mor-clipboard|read_text",
      "plugin:mor-clipboard|read",       "plugin:window|show",
      "plugin:window|hide",              "plugin:window|set_focus",
      "plugin:window|unminimize",        "plugin:window|set_skip_taskbar",
      "plugin:window|internal_toggle_maximize", "plugin:window|toggle_maximize",
      "plugin:shell|spawn",              "plugin:os|hostname",
      "mor-clipboard|read_text",         "",
  };
  for (const char* key : refused) {
    Admission a = admit(table(), local(key));
    EXPECT_FALSE(a.admitted) << key;
    EXPECT_EQ(a.error, "Command " + std::string(key) + " not allowed by the access table");
  }
}

TEST(Admission, AdmitsTheReplacementsOfTheWindowOperations) {
  for (const char* key : {"plugin:mor-window|show_window", "plugin:mor-window|hide_window",
                          "plugin:mor-window|show_taskbar_icon", "plugin:window|start_dragging",
                          "plugin:window|set_position", "plugin:deep-link|get_current",
                          "plugin:mor-autostart|is_autostart"}) {
    Admission a = admit(table(), local(key, "agent"));
    EXPECT_TRUE(a.admitted) << key;
    EXPECT_TRUE(a.error.empty());
  }
}

TEST(Admission, CarriesCommandAndGlobalScopes) {
  Admission fetch = admit(table(), local("plugin:http|fetch"));
  ASSERT_TRUE(fetch.admitted);
  ASSERT_EQ(fetch.scopes.command_allow.size(), 2u);
  EXPECT_EQ(fetch.scopes.command_allow[0], (shell::Json{{"url", ai_service_url_pattern()}}));
  EXPECT_EQ(fetch.scopes.command_allow[1], (shell::Json{{"url", gallery_url_pattern()}}));
  EXPECT_TRUE(fetch.scopes.command_deny.empty());
  EXPECT_TRUE(fetch.scopes.global_allow.empty());

  Admission run = admit(table(), local("plugin:shell|execute"));
  ASSERT_EQ(run.scopes.command_allow.size(), 1u);
  EXPECT_EQ(run.scopes.command_allow[0],
            (shell::Json{{"args", true}, {"name", "bin/ocr"}, {"sidecar", true}}));

  Admission write = admit(table(), local("plugin:fs|write_text_file"));
  EXPECT_TRUE(write.scopes.command_allow.empty());
  EXPECT_EQ(write.scopes.global_allow, std::vector<ScopeValue>{"**/*"});

  Admission plain = admit(table(), local("plugin:mor-clipboard|read_text"));
  EXPECT_TRUE(plain.scopes.command_allow.empty() && plain.scopes.global_allow.empty());
}

// A table with the kinds of grant this build does not use.
TEST(Admission, MatchesOriginWindowAndWebviewPatterns) {
  AccessTable t;
  put(t.allowed_commands, "plugin:x|main_only", {make_grant(GrantOrigin::Local(), {"main"}, {})});
  put(t.allowed_commands, "plugin:x|by_webview", {make_grant(GrantOrigin::Local(), {}, {"pane-*"})});
  put(t.allowed_commands, "plugin:x|remote",
      {make_grant(GrantOrigin::Remote(*UrlPattern::compile("https://docs.example.com/*")), {"*"}, {})});
  put(t.allowed_commands, "plugin:x|both", {make_grant(GrantOrigin::Local(), {"*"}, {})});
  put(t.denied_commands, "plugin:x|both", {make_grant(GrantOrigin::Local(), {"*"}, {})});

  struct Case {
    CallSite call;
    bool admitted;
  } cases[] = {
      {{"plugin:x|main_only", "x", "main", "main", true, ""}, true},
      {{"plugin:x|main_only", "x", "agent", "agent", true, ""}, false},
      {{"plugin:x|by_webview", "x", "agent", "pane-1", true, ""}, true},
      {{"plugin:x|by_webview", "x", "pane-1", "agent", true, ""}, false},
      {{"plugin:x|remote", "x", "main", "main", false, "https://docs.example.com/a"}, true},
      {{"plugin:x|remote", "x", "main", "main", false, "https://evil.example.com/a"}, false},
      {{"plugin:x|remote", "x", "main", "main", true, "https://docs.example.com/a"}, false},
      {{"plugin:x|both", "x", "main", "main", true, ""}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(admit(t, c.call).admitted, c.admitted) << c.call.key << " " << c.call.window;
}

TEST(Admission, BadLabelPatternStopsTheBuild) {
  EXPECT_THROW(make_grant(GrantOrigin::Local(), {"[main"}, {}), std::runtime_error);
  EXPECT_NO_THROW(make_grant(GrantOrigin::Local(), {"*"}, {}));
}

TEST(Admission, RuleFitsTheDispatcher) {
  auto rule = admission_rule(std::make_shared<AccessTable>(access_table()));
  EXPECT_TRUE(rule("plugin:mor-ocr|system_ocr", "mor-ocr", "main", "main", shell::CallOrigin{true, ""}).admitted);
  EXPECT_FALSE(rule("plugin:mor-ocr|system_ocr", "mor-ocr", "main", "main",
                    shell::CallOrigin{false, "https://example.com/"}).admitted);
  // A key the dispatcher could not read names no plugin.
  EXPECT_FALSE(rule("plugin:mor-ocr|system_ocr", "", "main", "main", shell::CallOrigin{true, ""}).admitted);
}

shell::CallScopes http_scopes(const char* pattern) {
  shell::CallScopes s;
  s.command_allow.push_back(shell::Json{{"url", pattern}});
  return s;
}

TEST(HttpScope, ReleasePatternAdmitsOnlyHttpsToTheServiceHost) {
  // The release pattern is https://<host>/*; build the cases around its host.
  std::string pattern = TERVOX_RELEASE_URL_PATTERN;
  ASSERT_TRUE(pattern.starts_with("https://") && pattern.ends_with("/*")) << pattern;
  EXPECT_EQ(pattern, std::string(TERVOX_RELEASE_API_BASE_URL) + "/*");  // the scope follows the address setting
  std::string host = pattern.substr(8, pattern.size() - 10);
  auto scopes = http_scopes(pattern.c_str());
  struct Case {
    std::string url;
    bool allowed;
  } cases[] = {
      {"https://" + host + "/webhook/v2", true},
      {"https://" + host, true},
      {"https://" + host + ":443/webhook/auth", true},
      {"https://" + host + "/a/../../b?q=1#f", true},
      {"http://" + host + "/webhook/v2", false},
      {"https://" + host + ":8443/webhook/v2", false},
      {"https://other." + host + "/webhook/v2", false},
      {"https://" + host + ".evil.test/webhook/v2", false},
      {"https://evil.test/?" + host, false},
      {"https://" + host + "@evil.test/", false},
      {"https://evil.test\\@" + host + "/", false},
      {"https://user:pw@" + host + "/", false},
      {"wss://" + host + "/", false},
      {"not a url", false},
  };
  for (const Case& c : cases) EXPECT_EQ(http_url_allowed(scopes, c.url), c.allowed) << c.url;
  EXPECT_FALSE(http_url_allowed(shell::CallScopes{}, "https://" + host + "/"));
}

TEST(HttpScope, TestProgramsAdmitTheLoopbackServer) {
  Admission a = admit(table(), local("plugin:http|fetch"));
  EXPECT_TRUE(http_url_allowed(a.scopes, "http://127.0.0.1:41234/webhook/v2"));
  EXPECT_FALSE(http_url_allowed(a.scopes, "http://localhost:41234/webhook/v2"));
  EXPECT_FALSE(http_url_allowed(a.scopes, "https://127.0.0.1:41234/webhook/v2"));
}

// The rows of each rule are in the scope library's tables; these check that
// the table hands the modules the scopes of this build.
TEST(ProgramScope, OnlyTheOcrSidecar) {
  Admission a = admit(table(), local("plugin:shell|execute"));
  EXPECT_EQ(check_program(a.scopes, "bin/ocr", true, {}), "");
  EXPECT_EQ(check_program(a.scopes, "bin/ocr", true, {"/tmp/a.png", "--x"}), "");
  EXPECT_NE(check_program(a.scopes, "bin/ocr", false, {}), "");
  EXPECT_NE(check_program(a.scopes, "bin/sh", true, {}), "");
  EXPECT_NE(check_program(a.scopes, "ocr", true, {}), "");
}

TEST(FsScope, EveryAbsolutePathDotFilesIncluded) {
  Admission a = admit(table(), local("plugin:fs|read_text_file"));
  for (const char* path : {"/home/u/.local/share/ai.tervox.agent/.store.json", "/tmp/x", "/",
                           "/a/../b/./c", "/.hidden"})
    EXPECT_TRUE(check_path(a.scopes, path).ok()) << path;
  for (const char* path : {"relative/path", "", "./x"}) EXPECT_FALSE(check_path(a.scopes, path).ok()) << path;
}

}  // namespace
}  // namespace config
