#include <gtest/gtest.h>

#include <algorithm>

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

#include "config/own_plugins.h"

namespace {

TEST(OwnPlugins, EachAnswersExactlyItsCatalogueCommands) {
  auto plugins = tervox::own_and_shell_plugins();
  for (const auto& own : config::own_plugins()) {
    const shell::Plugin* found = nullptr;
    for (const auto& p : plugins)
      if (p.id == own.id) found = &p;
    ASSERT_NE(found, nullptr) << own.id;
    std::vector<std::string> expected(own.commands.begin(), own.commands.end());
    auto actual = found->commands;
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    EXPECT_EQ(actual, expected) << own.id;
  }
}

}  // namespace
