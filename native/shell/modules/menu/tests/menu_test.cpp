#include <gtest/gtest.h>

#include "menu_module.h"
#include "module_harness.h"

using namespace shell::modules;
using shell::Json;
using shell::testing::call;

namespace {

// Records what the toolkit was asked to show.
struct FakeMenus : NativeMenus {
  struct Shown {
    std::string what, window;
    std::shared_ptr<MenuNode> menu;
    PopupPlace place;
  };
  std::vector<Shown> shown;
  shell::Outcome popup(shell::App&, const std::shared_ptr<MenuNode>& menu, const std::string& window,
                       const PopupPlace& place) override {
    shown.push_back({"popup", window, menu, place});
    return shell::Outcome::success();
  }
  shell::Outcome set_window_menu(shell::App&, const std::shared_ptr<MenuNode>& menu,
                                 const std::string& window) override {
    shown.push_back({"bar", window, menu, {}});
    return shell::Outcome::success();
  }
};

class MenuTest : public ::testing::Test {
 protected:
  Json make(const char* kind, Json options = Json::object()) {
    auto r = call(plugin, app, "new", {{"kind", kind}, {"options", options}});
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  Json ref(const Json& made, const char* kind) { return {{"rid", made["rid"]}, {"kind", kind}}; }

  std::shared_ptr<ResourceTable> table = std::make_shared<ResourceTable>();
  std::shared_ptr<FakeMenus> native = std::make_shared<FakeMenus>();
  shell::Plugin plugin = menu_module(table, native);
  shell::testing::HarnessApp app;
};

}  // namespace

TEST_F(MenuTest, BuildsAContextMenuAndEditsItsItems) {
  auto copy = make("MenuItem", {{"id", "copy"}, {"text", "Copy"}});
  auto sep = make("Predefined", {{"item", "Separator"}});
  auto fav = make("Check", {{"id", "fav"}, {"text", "Favourite"}, {"checked", true}});
  auto del = make("MenuItem", {{"text", "Delete"}, {"enabled", false}});
  auto menu = make("Menu", {{"items", {ref(copy, "MenuItem"), ref(sep, "Predefined")}}});
  Json mref = ref(menu, "Menu");

  ASSERT_TRUE(call(plugin, app, "append", {{"rid", menu["rid"]}, {"kind", "Menu"}, {"items", {ref(del, "MenuItem")}}}).ok);
  ASSERT_TRUE(call(plugin, app, "insert",
                   {{"rid", menu["rid"]}, {"kind", "Menu"}, {"items", {ref(fav, "Check")}}, {"position", 2}}).ok);
  auto items = call(plugin, app, "items", mref).value;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0]["id"], "copy");
  EXPECT_EQ(items[1]["kind"], "Predefined");
  EXPECT_EQ(items[2]["id"], "fav");
  EXPECT_EQ(items[3]["id"], del["id"]);  // a generated id
  EXPECT_FALSE(del["id"].get<std::string>().empty());

  EXPECT_EQ(call(plugin, app, "get", {{"rid", menu["rid"]}, {"kind", "Menu"}, {"id", "fav"}}).value["rid"], fav["rid"]);
  EXPECT_TRUE(call(plugin, app, "get", {{"rid", menu["rid"]}, {"kind", "Menu"}, {"id", "nope"}}).value.is_null());
  EXPECT_EQ(call(plugin, app, "is_enabled", ref(del, "MenuItem")).value, false);
  EXPECT_EQ(call(plugin, app, "is_checked", {{"rid", fav["rid"]}}).value, true);
  ASSERT_TRUE(call(plugin, app, "set_checked", {{"rid", fav["rid"]}, {"checked", false}}).ok);
  EXPECT_EQ(call(plugin, app, "is_checked", {{"rid", fav["rid"]}}).value, false);
  ASSERT_TRUE(call(plugin, app, "set_text", {{"rid", copy["rid"]}, {"kind", "MenuItem"}, {"text", "Copy it"}}).ok);
  EXPECT_EQ(call(plugin, app, "text", ref(copy, "MenuItem")).value, "Copy it");

  auto removed = call(plugin, app, "remove_at", {{"rid", menu["rid"]}, {"kind", "Menu"}, {"position", 1}}).value;
  EXPECT_EQ(removed["kind"], "Predefined");
  EXPECT_TRUE(call(plugin, app, "remove_at", {{"rid", menu["rid"]}, {"kind", "Menu"}, {"position", 9}}).value.is_null());
  ASSERT_TRUE(call(plugin, app, "remove", {{"rid", menu["rid"]}, {"kind", "Menu"}, {"item", ref(copy, "MenuItem")}}).ok);
  EXPECT_EQ(call(plugin, app, "items", mref).value.size(), 2u);
}

TEST_F(MenuTest, RefusesEditsThatMakeNoSense) {
  auto item = make("MenuItem", {{"text", "A"}});
  auto sub = make("Submenu", {{"text", "More"}});
  auto menu = make("Menu");
  struct Case {
    const char* command;
    Json args;
    const char* error;
  } cases[] = {
      {"append", {{"rid", item["rid"]}, {"kind", "MenuItem"}, {"items", {ref(sub, "Submenu")}}},
       "only a menu or a submenu holds items"},
      {"append", {{"rid", sub["rid"]}, {"kind", "Submenu"}, {"items", {ref(sub, "Submenu")}}},
       "a submenu cannot hold itself"},
      {"append", {{"rid", sub["rid"]}, {"kind", "Submenu"}, {"items", {ref(menu, "Menu")}}},
       "a menu cannot be an item; use a submenu"},
      {"insert", {{"rid", menu["rid"]}, {"kind", "Menu"}, {"items", {ref(item, "MenuItem")}}, {"position", 3}},
       "position 3 is past the end of a menu of 0 items"},
      {"text", {{"rid", item["rid"]}, {"kind", "Check"}}, nullptr},
      {"is_checked", {{"rid", item["rid"]}}, "not a check item"},
      {"text", {{"rid", 4242}, {"kind", "MenuItem"}}, "no menu item with resource id 4242"},
      {"set_accelerator", {{"rid", item["rid"]}, {"kind", "MenuItem"}, {"accelerator", "Ctrl+Nope+Q"}}, nullptr},
  };
  for (const auto& c : cases) {
    auto r = call(plugin, app, c.command, c.args);
    EXPECT_FALSE(r.ok) << c.command << " " << c.args.dump();
    if (c.error) EXPECT_EQ(r.error, c.error);
  }
  // A submenu in a submenu in itself is caught too.
  auto inner = make("Submenu", {{"text", "Inner"}});
  ASSERT_TRUE(call(plugin, app, "append", {{"rid", sub["rid"]}, {"kind", "Submenu"}, {"items", {ref(inner, "Submenu")}}}).ok);
  EXPECT_EQ(call(plugin, app, "append", {{"rid", inner["rid"]}, {"kind", "Submenu"}, {"items", {ref(sub, "Submenu")}}}).error,
            "a submenu cannot hold itself");
  EXPECT_EQ(call(plugin, app, "new", {{"kind", "Predefined"}, {"options", {{"item", "Quit"}}}}).error,
            "predefined menu item \"Quit\" is not available on this platform");
}

// Arguments are read in order, and the first bad one answers: a call naming
// no item hears that before anything about its other arguments.
TEST_F(MenuTest, RefusesBadArgumentsWithTheTextOfTheFirst) {
  auto item = make("MenuItem", {{"text", "A"}});
  auto other = make("MenuItem", {{"text", "B"}});
  auto menu = make("Menu");
  const std::string item_rid = item["rid"].dump();
  struct Case {
    const char* command;
    Json args;
    std::string error;
  } cases[] = {
      {"text", Json::object(), "invalid args `rid` for command `text`: command text missing required key rid"},
      {"text", {{"rid", "1"}}, "invalid args `rid` for command `text`: invalid type: string \"1\", expected u64"},
      {"text", {{"rid", item["rid"]}, {"kind", 5}},
       "invalid args `kind` for command `text`: invalid type: integer `5`, expected a string"},
      {"text", {{"rid", item["rid"]}, {"kind", "Check"}}, "resource " + item_rid + " is a MenuItem, not a Check"},
      {"get", {{"rid", 4242}}, "no menu item with resource id 4242"},
      {"get", {{"rid", menu["rid"]}}, "invalid args `id` for command `get`: command get missing required key id"},
      {"append", {{"rid", menu["rid"]}, {"items", 3}}, "items must be a list of {rid, kind}"},
      {"append", {{"rid", menu["rid"]}, {"items", {{{"rid", "x"}}}}}, "items must be a list of {rid, kind}"},
      {"append", {{"rid", menu["rid"]}, {"items", {{{"rid", 999}}}}}, "no menu item with resource id 999"},
      {"insert", {{"rid", menu["rid"]}, {"items", Json::array()}},
       "invalid args `position` for command `insert`: command insert missing required key position"},
      {"remove", {{"rid", menu["rid"]}, {"item", ref(other, "MenuItem")}}, "the item is not in this menu"},
      {"remove", {{"rid", menu["rid"]}}, "items must be a list of {rid, kind}"},
      {"set_enabled", {{"rid", item["rid"]}},
       "invalid args `enabled` for command `set_enabled`: command set_enabled missing required key enabled"},
      {"set_checked", {{"rid", item["rid"]}, {"checked", true}}, "not a check item"},
      {"new", {{"kind", "Bogus"}, {"options", 3}}, "unknown menu item kind \"Bogus\""},
      {"new", {{"kind", "MenuItem"}, {"options", 3}}, "options must be an object"},
      {"new", {{"kind", "Icon"}, {"options", {{"icon", "x"}}}}, "icon must be an image resource id"},
      {"new", {{"kind", "Icon"}, {"options", {{"icon", 999}}}}, "no image with resource id 999"},
      {"set_icon", {{"rid", item["rid"]}, {"icon", 999}}, "no image with resource id 999"},
      {"set_icon", {{"rid", item["rid"]}}, "not an icon item"},
      {"popup", {{"rid", item["rid"]}, {"window", 3}}, "only a menu or a submenu pops up"},
      {"popup", {{"rid", menu["rid"]}, {"window", 3}},
       "invalid args `window` for command `popup`: invalid type: integer `3`, expected a string"},
      {"popup", {{"rid", menu["rid"]}, {"at", {{"x", "left"}}}},
       "invalid args `at` for command `popup`: invalid type: string \"left\", expected a number for x"},
      {"popup", {{"rid", menu["rid"]}, {"direction", true}},
       "invalid args `direction` for command `popup`: invalid type: boolean `true`, expected a string"},
      {"set_as_window_menu", {{"rid", item["rid"]}}, "no menu with resource id " + item_rid},
      {"set_as_app_menu", {{"rid", menu["rid"]}, {"window", 3}},
       "invalid args `window` for command `set_as_app_menu`: invalid type: integer `3`, expected a string"},
  };
  for (const auto& c : cases) {
    auto r = call(plugin, app, c.command, c.args);
    EXPECT_FALSE(r.ok) << c.command << " " << c.args.dump();
    EXPECT_EQ(r.error, c.error) << c.command << " " << c.args.dump();
  }
  EXPECT_TRUE(native->shown.empty());
}

TEST_F(MenuTest, AcceptsAcceleratorsTheParserReads) {
  auto item = make("MenuItem", {{"text", "Quit"}});
  for (const char* text : {"CmdOrCtrl+Q", "Shift+Alt+F5", "Ctrl+PageDown"})
    EXPECT_TRUE(call(plugin, app, "set_accelerator", {{"rid", item["rid"]}, {"accelerator", text}}).ok) << text;
  EXPECT_TRUE(call(plugin, app, "set_accelerator", {{"rid", item["rid"]}, {"accelerator", nullptr}}).ok);
  EXPECT_EQ(call(plugin, app, "set_accelerator", {{"rid", item["rid"]}, {"accelerator", "Ctrl+Shift"}}).error,
            "invalid accelerator \"Ctrl+Shift\"");
}

TEST_F(MenuTest, PopupPassesWhereAndWhichWayToTheToolkit) {
  auto menu = make("Menu");
  auto item = make("MenuItem", {{"text", "A"}});
  ASSERT_TRUE(call(plugin, app, "popup", {{"rid", menu["rid"]}, {"at", {{"x", 12.5}, {"y", 40}}}, {"direction", "rtl"}}).ok);
  ASSERT_TRUE(call(plugin, app, "popup", {{"rid", menu["rid"]}, {"window", "studio"}}).ok);
  ASSERT_EQ(native->shown.size(), 2u);
  EXPECT_EQ(native->shown[0].window, "main");
  EXPECT_EQ(native->shown[0].menu->rid, menu["rid"].get<std::uint64_t>());
  ASSERT_TRUE(native->shown[0].place.at);
  EXPECT_EQ(native->shown[0].place.at->x, 12.5);
  EXPECT_EQ(native->shown[0].place.at->y, 40);
  EXPECT_EQ(native->shown[0].place.right_to_left, true);
  EXPECT_EQ(native->shown[1].window, "studio");
  EXPECT_FALSE(native->shown[1].place.at);  // at the pointer
  EXPECT_FALSE(native->shown[1].place.right_to_left);

  // A bad place is refused before anything is shown.
  EXPECT_FALSE(call(plugin, app, "popup", {{"rid", menu["rid"]}, {"at", {{"x", "left"}}}}).ok);
  EXPECT_EQ(call(plugin, app, "popup", {{"rid", item["rid"]}}).error, "only a menu or a submenu pops up");
  EXPECT_EQ(native->shown.size(), 2u);

  // Without an application-wide bar every window gets the menu.
  ASSERT_TRUE(call(plugin, app, "set_as_app_menu", {{"rid", menu["rid"]}}).ok);
  ASSERT_EQ(native->shown.size(), 3u);
  EXPECT_EQ(native->shown[2].what, "bar");
}
