#include "plugins/window/window_plugin.h"

#include <gtest/gtest.h>

#include "plugins/window/tests/fake_shell.h"
#include "shell/core/args.h"

namespace {

using shell::Json;
using Calls = std::vector<std::string>;

class WindowPluginTest : public ::testing::Test {
 protected:
  fake::App app;
  shell::Plugin plugin = window_plugin();
  std::shared_ptr<fake::Window> main = app.add_window("main");
  std::shared_ptr<fake::Window> studio = app.add_window("preference");

  fake::Answer run(const std::string& command, Json args = Json::object(),
                   const std::string& window = "main") {
    auto c = fake::invoke(plugin, app, command, std::move(args), window);
    EXPECT_TRUE(c.handled) << command;
    return fake::await(app, c);
  }
};

TEST_F(WindowPluginTest, OnlyExactCommandNamesAreHandled) {
  for (const char* name : {"Show_window", "show_window ", "SHOW_WINDOW", "show", "show_taskbar"}) {
    auto c = fake::invoke(plugin, app, name);
    EXPECT_FALSE(c.handled) << name;
  }
  app.pump_pending();
  EXPECT_TRUE(main->calls.empty());
}

TEST_F(WindowPluginTest, ShowRestoresAndFocusesAHiddenMinimizedWindow) {
  main->minimized = true;
  auto a = run("show_window", Json{{"window", "agent"}, {"appHandle", 1}});
  EXPECT_TRUE(a.ok);
  EXPECT_TRUE(a.value.is_null());
  EXPECT_EQ(main->calls, (Calls{"show", "unminimize", "focus"}));
  EXPECT_TRUE(main->visible);
  EXPECT_FALSE(main->minimized);
  EXPECT_TRUE(main->focused);
  EXPECT_FALSE(main->off_main);
  EXPECT_TRUE(studio->calls.empty());
}

TEST_F(WindowPluginTest, FailedStepsAreDroppedAndLaterStepsStillRun) {
  main->failing = {"show", "unminimize", "focus"};
  auto a = run("show_window");
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(main->calls, (Calls{"show", "unminimize", "focus"}));

  main->failing = {"hide"};
  EXPECT_TRUE(run("hide_window").ok);
  main->failing = {"skip_taskbar:true"};
  EXPECT_TRUE(run("show_taskbar_icon", Json{{"show", false}}).ok);
}

TEST_F(WindowPluginTest, HideActsOnTheCallingWindowOnly) {
  studio->visible = true;
  main->visible = true;
  EXPECT_TRUE(run("hide_window", Json::object(), "preference").ok);
  EXPECT_FALSE(studio->visible);
  EXPECT_TRUE(main->visible);
  EXPECT_FALSE(studio->off_main);
}

TEST_F(WindowPluginTest, HideOnBlurLeavesAWindowThatHasTheFocus) {
  struct Case {
    const char* what;
    Json args;
    bool focused;
    bool hidden;
  };
  const Case cases[] = {
      {"plain hide of a focused window", Json::object(), true, true},
      {"on blur, focus lost", Json{{"ifBlurred", true}}, false, true},
      {"on blur, shown and focused again since", Json{{"ifBlurred", true}}, true, false},
      {"ifBlurred false is a plain hide", Json{{"ifBlurred", false}}, true, true},
  };
  for (const auto& c : cases) {
    main->visible = true;
    main->focused = c.focused;
    auto a = run("hide_window", c.args);
    EXPECT_TRUE(a.ok) << c.what;
    EXPECT_EQ(a.value, Json(c.hidden)) << c.what;
    EXPECT_EQ(main->visible, !c.hidden) << c.what;
  }
  main->visible = true;
  auto bad = run("hide_window", Json{{"ifBlurred", "yes"}});
  EXPECT_FALSE(bad.ok);
  EXPECT_TRUE(main->visible);
}

TEST_F(WindowPluginTest, TaskbarIconFollowsShowAndLeavesVisibility) {
  main->visible = false;
  EXPECT_TRUE(run("show_taskbar_icon", Json{{"show", false}, {"other", 1}}).ok);
  EXPECT_TRUE(main->skip_taskbar);
  EXPECT_TRUE(run("show_taskbar_icon", Json{{"show", true}}).ok);
  EXPECT_FALSE(main->skip_taskbar);
  EXPECT_FALSE(main->visible);
  EXPECT_EQ(main->calls, (Calls{"skip_taskbar:true", "skip_taskbar:false"}));
}

TEST_F(WindowPluginTest, TaskbarIconRejectsBadArgumentsWithoutTouchingTheWindow) {
  const std::string prefix = "invalid args `show` for command `show_taskbar_icon`: ";
  struct Case {
    Json args;
    std::string error;
  } cases[] = {
      {Json::object(), prefix + "command show_taskbar_icon missing required key show"},
      {Json{{"Show", true}}, prefix + "command show_taskbar_icon missing required key show"},
      {Json{{"show", "true"}}, prefix + shell::type_mismatch_detail(Json("true"), "a boolean")},
      {Json{{"show", nullptr}}, prefix + shell::type_mismatch_detail(Json(), "a boolean")},
      {Json{{"show", 1}}, prefix + shell::type_mismatch_detail(Json(1), "a boolean")},
  };
  for (auto& c : cases) {
    auto call = fake::invoke(plugin, app, "show_taskbar_icon", c.args);
    ASSERT_TRUE(call.handled);
    auto a = fake::await(app, call);
    EXPECT_FALSE(a.ok) << c.args.dump();
    EXPECT_EQ(a.error, c.error);
  }
  EXPECT_TRUE(main->calls.empty());
}

TEST_F(WindowPluginTest, ACallFromAnUnknownWindowIsRefused) {
  auto a = run("show_window", Json::object(), "nowhere");
  EXPECT_FALSE(a.ok);
  EXPECT_TRUE(main->calls.empty());
}

TEST_F(WindowPluginTest, SecondStartShowsTheMainWindowOnly) {
  main->minimized = true;
  auto agent = app.add_window("agent");
  show_main_window(app);
  app.pump_pending();
  EXPECT_EQ(main->calls, (Calls{"show", "unminimize", "focus"}));
  EXPECT_TRUE(studio->calls.empty());
  EXPECT_TRUE(agent->calls.empty());
}

TEST(WindowPluginNoMain, SecondStartWithoutAMainWindowDoesNothing) {
  fake::App app;
  auto other = app.add_window("preference");
  show_main_window(app);
  app.pump_pending();
  EXPECT_TRUE(other->calls.empty());
}

}  // namespace
