#include <gtest/gtest.h>

#include <string>

#include "app/plugins.h"
#include "app/run.h"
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

TEST(NativeEvents, PagesMaySendOnlyTheirOwnEvents) {
  link_the_whole_program();
  struct Case {
    const char* event;
    bool from_native;
  } cases[] = {
      // What native code sends: the clipboard plugin, the window shell, the modules.
      {"plugin:mor-clipboard://clipboard_update", true},
      {"window-page-loaded", true},
      {"window-page-crashed", true},
      {"window://focus", true},
      {"window://blur", true},
      {"window://moved", true},
      {"window://resized", true},
      {"window://theme-changed", true},
      {"global-shortcut", true},
      {"menu-event", true},
      {"tray-icon-event", true},
      {"drag://drop", true},
      {"log://log", true},
      {"plugin:sql://set-aside", true},
      // What pages send one another.
      {"store-changed", false},
      {"show-window", false},
      {"window-view-change", false},
      {"auth-changed", false},
      {"agent-context-capture", false},
      {"ai-response-updated", false},
      {"simple-api-responses-store-changed", false},
      // Names compare whole.
      {"window-page-loaded ", false},
      {"Window-page-loaded", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::is_native_event(c.event), c.from_native) << c.event;
    auto why = shell::page_may_send(c.event);
    EXPECT_EQ(why.has_value(), c.from_native) << c.event;
    if (why) EXPECT_EQ(*why, "event \"" + std::string(c.event) + "\" is sent only by the application itself, never by a page");
  }
}

}  // namespace
