#include <gtest/gtest.h>

#include <map>

#include "module_harness.h"
#include "window_module.h"

using namespace shell::modules;
using shell::Json;
using shell::testing::call;

namespace {

struct FakeDesktop : NativeDesktop {
  std::vector<MonitorInfo> monitors() override { return {}; }
  std::optional<MonitorInfo> primary_monitor() override { return std::nullopt; }
  std::optional<shell::Point> cursor_position() override { return std::nullopt; }
  std::string theme() override { return desktop_theme; }
  std::string desktop_theme = "light";
};

// Keeps what the commands set, in the units they were given.
struct FakeWindow : shell::Window {
  explicit FakeWindow(std::string l) : name(std::move(l)) {}
  const std::string& label() const override { return name; }
  bool show() override { return true; }
  bool hide() override { return true; }
  bool unminimize() override { return true; }
  bool focus() override { return true; }
  bool set_skip_taskbar(bool) override { return true; }
  bool is_visible() const override { return true; }
  bool is_minimized() const override { return false; }
  bool is_focused() const override { return false; }
  std::string title() const override { return text; }
  bool set_title(const std::string& t) override { text = t; return true; }
  shell::Point outer_position() const override { return position; }
  shell::Point inner_position() const override { return position; }
  shell::Size outer_size() const override { return size; }
  shell::Size inner_size() const override { return size; }
  double scale_factor() const override { return scale; }
  bool set_position(shell::Point p) override { position = p; return true; }
  bool set_size(shell::Size s) override { size = s; return true; }
  bool center() override { return true; }
  bool start_dragging() override { return true; }
  std::uint64_t native_id() const override { return 0; }

  std::string name, text;
  shell::Point position;
  shell::Size size;
  double scale = 2;
};

class WindowsApp : public shell::testing::HarnessApp {
 public:
  std::shared_ptr<shell::Window> window(const std::string& label) override {
    auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second;
  }
  std::vector<std::string> window_labels() const override {
    std::vector<std::string> v;
    for (const auto& [label, w] : windows) v.push_back(label);
    return v;
  }
  std::map<std::string, std::shared_ptr<FakeWindow>> windows{
      {"main", std::make_shared<FakeWindow>("main")}, {"agent", std::make_shared<FakeWindow>("agent")}};
};

class WindowModuleTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
  shell::Plugin plugin = window_module(desktop);
  WindowsApp app;
};

}  // namespace

// A command's own arguments are read before the window it names, so a call
// wrong in both hears about its arguments.
TEST_F(WindowModuleTest, RefusesBadArgumentsWithTheTextOfTheFirst) {
  struct Case {
    const char* command;
    Json args;
    const char* error;
  } cases[] = {
      {"set_size", {{"height", 10}}, "invalid args `width` for command `set_size`: command set_size missing required key width"},
      {"set_size", {{"width", 0}, {"height", 10}, {"label", 7}}, "window size must be positive"},
      {"set_size", {{"width", 10}, {"height", 10}, {"label", 7}},
       "invalid args `label` for command `set_size`: invalid type: integer `7`, expected a string"},
      {"set_position", {{"x", "1"}, {"y", 2}}, "invalid args `x` for command `set_position`: invalid type: string \"1\", expected f64"},
      {"set_title", {{"label", "nowhere"}}, "invalid args `title` for command `set_title`: command set_title missing required key title"},
      {"set_title", {{"title", "T"}, {"label", "nowhere"}}, "window not found: nowhere"},
      {"set_theme", {{"theme", "blue"}, {"label", "nowhere"}},
       "invalid args `theme` for command `set_theme`: invalid type: string \"blue\", expected \"light\", \"dark\" or null"},
      {"set_theme", Json::object(), "invalid args `theme` for command `set_theme`: command set_theme missing required key theme"},
      {"monitor_from_point", {{"x", 1}}, "invalid args `y` for command `monitor_from_point`: command monitor_from_point missing required key y"},
      {"is_visible", {{"label", "nowhere"}}, "window not found: nowhere"},
      {"cursor_position", Json::object(), "no pointer device"},
  };
  for (const auto& c : cases) {
    auto r = call(plugin, app, c.command, c.args);
    EXPECT_FALSE(r.ok) << c.command << " " << c.args.dump();
    EXPECT_EQ(r.error, c.error) << c.command << " " << c.args.dump();
  }
}

TEST_F(WindowModuleTest, ActsOnTheNamedWindowElseTheCaller) {
  ASSERT_TRUE(call(plugin, app, "set_title", {{"title", "Agent"}, {"label", "agent"}}).ok);
  ASSERT_TRUE(call(plugin, app, "set_title", {{"title", "Panel"}}).ok);
  EXPECT_EQ(app.windows["agent"]->text, "Agent");
  EXPECT_EQ(app.windows["main"]->text, "Panel");
  EXPECT_EQ(call(plugin, app, "title", {{"label", "agent"}}).value, "Agent");

  // Sizes come in physical pixels; the window takes logical ones.
  ASSERT_TRUE(call(plugin, app, "set_size", {{"width", 700}, {"height", 1200}}).ok);
  EXPECT_EQ(app.windows["main"]->size.width, 350);
  EXPECT_EQ(app.windows["main"]->size.height, 600);
  ASSERT_TRUE(call(plugin, app, "set_position", {{"x", 5}, {"y", -3}, {"label", "agent"}}).ok);
  EXPECT_EQ(call(plugin, app, "outer_position", {{"label", "agent"}}).value, (Json{{"x", 5.0}, {"y", -3.0}}));
}

TEST_F(WindowModuleTest, AWindowsOwnThemeWinsUntilItIsCleared) {
  EXPECT_EQ(call(plugin, app, "theme").value, "light");
  ASSERT_TRUE(call(plugin, app, "set_theme", {{"theme", "dark"}}).ok);
  ASSERT_TRUE(call(plugin, app, "set_theme", {{"theme", "dark"}}).ok);  // no change, no event
  EXPECT_EQ(call(plugin, app, "theme").value, "dark");
  EXPECT_EQ(call(plugin, app, "theme", {{"label", "agent"}}).value, "light");
  desktop->desktop_theme = "dark";
  ASSERT_TRUE(call(plugin, app, "set_theme", {{"theme", nullptr}}).ok);  // follows the desktop, which is dark too
  desktop->desktop_theme = "light";
  EXPECT_EQ(call(plugin, app, "theme").value, "light");
  EXPECT_EQ(app.payloads("window://theme-changed"), (std::vector<Json>{"dark"}));
}
