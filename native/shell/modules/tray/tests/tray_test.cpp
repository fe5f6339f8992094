#include <gtest/gtest.h>

#include <map>

#include "menu_module.h"
#include "module_harness.h"
#include "tray_module.h"

using namespace shell::modules;
using shell::Json;
using shell::testing::call;

namespace {

// Stands in for the desktop's tray: what each icon shows, and a way to click it.
struct FakeTray {
  struct Icon : NativeTrayIcon {
    Icon(FakeTray& t, std::string id, TrayClickHandler h) : tray(t), id(std::move(id)), click(std::move(h)) {
      tray.icons[this->id] = this;
    }
    ~Icon() override { tray.icons.erase(id); }
    void set_image(const std::shared_ptr<ImageResource>& i) override { image = i; }
    void set_tooltip(const std::optional<std::string>& t) override { tooltip = t; }
    void set_title(const std::string& t) override { title = t; }
    void set_visible(bool v) override { visible = v; }

    FakeTray& tray;
    std::string id;
    TrayClickHandler click;
    std::shared_ptr<ImageResource> image;
    std::optional<std::string> tooltip;
    std::string title;
    bool visible = false;
  };
  std::map<std::string, Icon*> icons;
};

class TrayTest : public ::testing::Test {
 protected:
  FakeTray tray;  // outlives the icons the table holds
  std::shared_ptr<ResourceTable> table = std::make_shared<ResourceTable>();
  shell::Plugin plugin = tray_module(table, [this](shell::App&, const std::string& id, TrayClickHandler h) {
    return std::make_unique<FakeTray::Icon>(tray, id, std::move(h));
  });
  shell::Plugin menus = menu_module(table, nullptr);
  shell::testing::HarnessApp app;
};

}  // namespace

TEST_F(TrayTest, AnIconShowsItsOptionsAndGoesWithItsId) {
  auto made = call(plugin, app, "new", {{"options", {{"id", "main"}, {"tooltip", "Tervox"}, {"title", "T"}}}});
  ASSERT_TRUE(made.ok) << made.error;
  ASSERT_EQ(tray.icons.count("main"), 1u);
  auto* icon = tray.icons["main"];
  EXPECT_TRUE(icon->visible);
  EXPECT_EQ(icon->tooltip, "Tervox");
  EXPECT_EQ(icon->title, "T");
  EXPECT_FALSE(icon->image);

  // One icon per id: a second creation answers the first.
  EXPECT_EQ(call(plugin, app, "new", {{"options", {{"id", "main"}}}}).value["rid"], made.value["rid"]);
  EXPECT_EQ(tray.icons.size(), 1u);
  EXPECT_EQ(call(plugin, app, "get_by_id", {{"id", "main"}}).value, made.value["rid"]);

  ASSERT_TRUE(call(plugin, app, "set_tooltip", {{"rid", made.value["rid"]}, {"tooltip", nullptr}}).ok);
  EXPECT_FALSE(icon->tooltip);
  ASSERT_TRUE(call(plugin, app, "set_visible", {{"rid", made.value["rid"]}, {"visible", false}}).ok);
  EXPECT_FALSE(icon->visible);

  ASSERT_TRUE(call(plugin, app, "remove_by_id", {{"id", "main"}}).ok);
  EXPECT_TRUE(tray.icons.empty());
  EXPECT_TRUE(call(plugin, app, "get_by_id", {{"id", "main"}}).value.is_null());
  EXPECT_EQ(call(plugin, app, "set_visible", {{"rid", made.value["rid"]}, {"visible", true}}).error,
            "no tray icon with resource id " + made.value["rid"].dump());
}

TEST_F(TrayTest, ClicksAreReportedAndOpenTheMenuOnTheRightButtons) {
  auto menu = call(menus, app, "new", {{"kind", "Menu"}});
  ASSERT_TRUE(menu.ok) << menu.error;
  auto made = call(plugin, app, "new", {{"options", {{"id", "t"}, {"menu", {{"rid", menu.value["rid"]}, {"kind", "Menu"}}}}}});
  ASSERT_TRUE(made.ok) << made.error;
  auto* icon = tray.icons["t"];

  struct Case {
    const char* button;
    const char* type;
    bool on_left;
    bool opens;
  } cases[] = {
      {"Right", "Click", true, true},        {"Left", "Click", true, true},
      {"Left", "Click", false, false},       {"Right", "Click", false, true},
      {"Middle", "Click", true, false},      {"Left", "DoubleClick", true, false},
      {"Right", "DoubleClick", true, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(call(plugin, app, "set_show_menu_on_left_click", {{"rid", made.value["rid"]}, {"onLeft", c.on_left}}).ok);
    app.emitted.clear();
    auto opened = icon->click(TrayClick{c.button, c.type, {30, 40}});
    EXPECT_EQ(opened != nullptr, c.opens) << c.button << " " << c.type << " on_left=" << c.on_left;
    ASSERT_EQ(app.emitted.size(), 1u);
    EXPECT_EQ(app.emitted[0].first, "tray-icon-event");
    EXPECT_EQ(app.emitted[0].second, (Json{{"id", "t"},
                                           {"type", c.type},
                                           {"button", c.button},
                                           {"position", {{"x", 30.0}, {"y", 40.0}}}}));
  }

  // Without a menu nothing opens.
  ASSERT_TRUE(call(plugin, app, "set_menu", {{"rid", made.value["rid"]}, {"menu", nullptr}}).ok);
  EXPECT_FALSE(icon->click(TrayClick{"Right", "Click", {0, 0}}));
}

// Arguments are read in order, and the first bad one answers; a refused
// creation leaves no icon behind.
TEST_F(TrayTest, RefusesBadArgumentsWithTheTextOfTheFirst) {
  auto item = call(menus, app, "new", {{"kind", "MenuItem"}});
  ASSERT_TRUE(item.ok) << item.error;
  struct Case {
    const char* command;
    Json args;
    std::string error;
  } cases[] = {
      {"new", {{"options", 3}}, "options must be an object"},
      {"new", {{"options", {{"menu", "x"}}}}, "menu must be {rid, kind}"},
      {"new", {{"options", {{"menu", {{"rid", item.value["rid"]}}}}}}, "no menu with resource id " + item.value["rid"].dump()},
      {"new", {{"options", {{"menu", {{"rid", 999}}}, {"icon", "x"}}}}, "no menu with resource id 999"},
      {"new", {{"options", {{"icon", "x"}}}}, "icon must be an image resource id"},
      {"new", {{"options", {{"icon", 999}}}}, "no image with resource id 999"},
      {"get_by_id", Json::object(), "invalid args `id` for command `get_by_id`: command get_by_id missing required key id"},
      {"set_visible", Json::object(), "invalid args `rid` for command `set_visible`: command set_visible missing required key rid"},
      {"set_visible", {{"rid", 999}, {"visible", "x"}}, "no tray icon with resource id 999"},
      {"set_temp_dir_path", {{"rid", 999}}, "no tray icon with resource id 999"},
  };
  for (const auto& c : cases) {
    auto r = call(plugin, app, c.command, c.args);
    EXPECT_FALSE(r.ok) << c.command << " " << c.args.dump();
    EXPECT_EQ(r.error, c.error) << c.command << " " << c.args.dump();
  }
  EXPECT_TRUE(tray.icons.empty());

  auto made = call(plugin, app, "new", {{"options", {{"id", "t"}}}});
  ASSERT_TRUE(made.ok) << made.error;
  Json rid = made.value["rid"];
  struct IconCase {
    const char* command;
    Json args;
    std::string error;
  } icon_cases[] = {
      {"set_visible", {{"rid", rid}}, "invalid args `visible` for command `set_visible`: command set_visible missing required key visible"},
      {"set_tooltip", {{"rid", rid}, {"tooltip", 5}},
       "invalid args `tooltip` for command `set_tooltip`: invalid type: integer `5`, expected a string"},
      {"set_show_menu_on_left_click", {{"rid", rid}, {"onLeft", "yes"}},
       "invalid args `onLeft` for command `set_show_menu_on_left_click`: invalid type: string \"yes\", expected a boolean"},
      {"set_menu", {{"rid", rid}, {"menu", {{"rid", 999}}}}, "no menu with resource id 999"},
      {"set_icon", {{"rid", rid}, {"icon", 999}}, "no image with resource id 999"},
  };
  for (const auto& c : icon_cases) {
    auto r = call(plugin, app, c.command, c.args);
    EXPECT_FALSE(r.ok) << c.command << " " << c.args.dump();
    EXPECT_EQ(r.error, c.error) << c.command << " " << c.args.dump();
  }
  EXPECT_TRUE(tray.icons["t"]->visible);
}
