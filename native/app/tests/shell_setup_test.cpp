#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/plugins.h"
#include "app/shell_setup.h"
#include "config/window_table.h"

namespace {

TEST(SecondInstanceLine, QuotesAndEscapesEachArgument) {
  struct Case {
    std::vector<std::string> args;
    std::string list;
  } cases[] = {
      {{}, "[]"},
      {{"/usr/bin/TervoxAIStudio"}, R"(["/usr/bin/TervoxAIStudio"])"},
      {{"a", "b c"}, R"(["a", "b c"])"},
      {{R"(C:\dir)", R"(say "hi")"}, R"(["C:\\dir", "say \"hi\""])"},
      {{"line\nbreak", "tab\there"}, R"(["line\nbreak", "tab\there"])"},
  };
  for (const auto& c : cases) EXPECT_EQ(tervox::format_argument_list(c.args), c.list);
  EXPECT_EQ(tervox::second_instance_line({"x"}),
            R"(a new app instance was opened with ["x"] and the deep link event was already triggered)");
}

TEST(PluginOrder, TwentyPluginsWithOwnPluginsInPlace) {
  auto plugins = tervox::own_and_shell_plugins();
  ASSERT_EQ(plugins.size(), 20u);
  const char* own[] = {"mor-window", "mor-clipboard", "mor-ocr", "mor-locale", "mor-paste", "mor-autostart"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(plugins[13 + i].id, own[i]);
  EXPECT_EQ(plugins[1].id, "single-instance");
  EXPECT_EQ(plugins[4].id, "log");
}

TEST(WindowTable, ThreeWindowsWithTheirFlags) {
  auto t = tervox::window_table();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].label, "main");
  EXPECT_FALSE(t[0].visible);
  EXPECT_FALSE(t[0].resizable);
  EXPECT_TRUE(t[0].own_page_process);
  EXPECT_FALSE(t[1].own_page_process);
  EXPECT_FALSE(t[2].own_page_process);
  EXPECT_EQ(t[1].label, "preference");
  EXPECT_TRUE(t[1].visible);
  EXPECT_TRUE(t[1].center);
  ASSERT_TRUE(t[1].min_size);
  EXPECT_EQ(t[1].min_size->width, 960);
  EXPECT_EQ(t[2].label, "agent");
  EXPECT_EQ(t[2].title, "Tervox AI Studio - Agent");
  ASSERT_TRUE(t[2].min_size);
  EXPECT_EQ(t[2].min_size->height, 500);
}

}  // namespace

#include "config/access.h"
#include "config/command_tables.h"
#include "config/permissions.h"
#include "shell/core/page_events.h"
#include "shell/core/testing/test_app.h"

namespace {

// Every own plugin, as its table says: its catalogue, its default group and
// its allowed keys all name exactly the commands its handler answers.
TEST(OwnPlugins, MatchTheirCatalogueAndTheAccessTable) {
  const auto catalogues = config::permission_catalogues();
  const auto table = config::access_table();
  for (const shell::Plugin& p : tervox::own_and_shell_plugins()) {
    if (!p.id.starts_with("mor-")) continue;
    SCOPED_TRACE(p.id);
    const auto& c = catalogues.at(p.id);
    std::set<std::string> expected(p.commands.begin(), p.commands.end());
    std::set<std::string> members(c.default_group->members.begin(), c.default_group->members.end());
    std::set<std::string> allow_entries;
    for (const auto& cmd : p.commands) {
      std::string hy = cmd;
      std::replace(hy.begin(), hy.end(), '_', '-');
      allow_entries.insert("allow-" + hy);
    }
    EXPECT_EQ(members, allow_entries);
    EXPECT_EQ(c.default_group->members.size(), p.commands.size());
    std::vector<std::string> allowed, denied;
    for (const auto& [id, e] : c.entries) {
      allowed.insert(allowed.end(), e.allowed_commands.begin(), e.allowed_commands.end());
      denied.insert(denied.end(), e.denied_commands.begin(), e.denied_commands.end());
    }
    EXPECT_EQ(config::catalogued_commands(c), std::vector<std::string>(expected.begin(), expected.end()));
    EXPECT_EQ(std::set<std::string>(allowed.begin(), allowed.end()), expected);
    EXPECT_EQ(std::set<std::string>(denied.begin(), denied.end()), expected);
    EXPECT_EQ(allowed.size(), p.commands.size());

    std::set<std::string> granted;
    const std::string prefix = "plugin:" + p.id + "|";
    for (const auto& [key, grants] : table.allowed_commands)
      if (key.starts_with(prefix)) granted.insert(key.substr(prefix.size()));
    EXPECT_EQ(granted, expected);
  }
}

// Every command table of the program, plugins and built-in modules alike,
// against the catalogues and the access table.
TEST(CommandTables, EveryRowIsCataloguedAndEveryCatalogueEntryHasARow) {
  shell::testing::TestApp app;
  std::vector<shell::Plugin> all = tervox::own_and_shell_plugins();
  for (auto& m : tervox::builtin_modules()) all.push_back(std::move(m));
  all.push_back(shell::event_module(app, [](const std::string&) { return nullptr; }));
  // Admitted as the product defines it, though no module here answers it (see config/permissions.h).
  const std::set<std::string> rowless = {"plugin:deep-link|get_current"};
  for (const auto& line :
       config::command_table_mismatches(all, config::catalogue_commands(), config::access_table(), rowless))
    ADD_FAILURE() << line;
}

}  // namespace
