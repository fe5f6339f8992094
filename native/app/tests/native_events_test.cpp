#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/plugins.h"
#include "app/run.h"
#include "config/permissions.h"
#include "shell/core/native_events.h"
#include "shell/core/page_events.h"

namespace {

// The program as built: every sender of a native event is linked in.
void link_the_whole_program() {
  volatile auto keep = &tervox::run;
  (void)keep;
  tervox::own_and_shell_plugins();
  tervox::builtin_modules();
}

TEST(NativeEvents, TheCataloguesNameEveryEventNativeCodeSendsAndNoOther) {
  link_the_whole_program();
  EXPECT_EQ(shell::native_events(), config::native_event_names());
  EXPECT_EQ(shell::uncatalogued_native_events(config::native_event_names()), std::vector<std::string>{});
  // What the start-up check reports when a sender's event is not catalogued.
  std::set<std::string> short_one = config::native_event_names();
  short_one.erase("window://focus");
  EXPECT_EQ(shell::uncatalogued_native_events(short_one), std::vector<std::string>{"window://focus"});
}

TEST(NativeEvents, PagesMaySendOnlyTheirOwnEvents) {
  link_the_whole_program();
  std::vector<std::pair<std::string, bool>> cases;
  for (const auto& [name, event] : config::catalogue_events()) cases.emplace_back(name, event.native);
  // Names compare whole.
  cases.emplace_back("window-page-loaded ", false);
  cases.emplace_back("Window-page-loaded", false);
  for (const auto& [event, from_native] : cases) {
    auto why = shell::page_may_send(event);
    EXPECT_EQ(why.has_value(), from_native) << event;
    if (why) EXPECT_EQ(*why, "event \"" + event + "\" is sent only by the application itself, never by a page");
  }
}

}  // namespace
