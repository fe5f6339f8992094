#include <gtest/gtest.h>

#include "menu_module.h"
#include "module_harness.h"

using namespace shell::modules;
using shell::Json;
using shell::testing::call;

namespace {

class MenuTest : public ::testing::Test {
 protected:
  Json make(const char* kind, Json options = Json::object()) {
    auto r = call(plugin, app, "new", {{"kind", kind}, {"options", options}});
    EXPECT_TRUE(r.ok) << r.error;
    return r.value;
  }
  Json ref(const Json& made, const char* kind) { return {{"rid", made["rid"]}, {"kind", kind}}; }

  std::shared_ptr<ResourceTable> table = std::make_shared<ResourceTable>();
  shell::Plugin plugin = menu_module(table);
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

TEST(MenuAccelerator, ParsesCommonTexts) {
  EXPECT_TRUE(parse_accelerator("CmdOrCtrl+Q"));
  EXPECT_TRUE(parse_accelerator("Shift+Alt+F5"));
  EXPECT_FALSE(parse_accelerator("Ctrl+Shift"));
  EXPECT_FALSE(parse_accelerator("Ctrl+A+B"));
}
