#include "plugins/autostart/autostart_plugin.h"

#include <gtest/gtest.h>

#include "plugins/window/tests/fake_shell.h"

namespace {

using Args = std::vector<std::string>;

TEST(Autostart, OnlyTheExactArgumentCounts) {
  struct Case {
    Args args;
    bool expected;
  } cases[] = {
      {{"/opt/tervox/TervoxAIStudio", "--auto-launch"}, true},
      {{"/opt/tervox/TervoxAIStudio", "--verbose", "x", "--auto-launch"}, true},
      {{"--auto-launch"}, true},  // the program path is examined too
      {{"/opt/tervox/TervoxAIStudio"}, false},
      {{}, false},
      {{"/opt/tervox/TervoxAIStudio", "--Auto-Launch"}, false},
      {{"/opt/tervox/TervoxAIStudio", "--auto-launch=1"}, false},
      {{"/opt/tervox/TervoxAIStudio", " --auto-launch"}, false},
      {{"/opt/tervox/TervoxAIStudio", "--auto-launch "}, false},
      {{"/opt/tervox/TervoxAIStudio", "\"--auto-launch\""}, false},
      {{"/opt/tervox/TervoxAIStudio", "-auto-launch"}, false},
  };
  for (auto& c : cases) EXPECT_EQ(started_at_log_on(c.args), c.expected) << ::testing::PrintToString(c.args);
}

TEST(Autostart, IsAutostartAnswersFromTheProcessArguments) {
  fake::App app;
  auto plugin = autostart_plugin();
  for (bool at_log_on : {true, false}) {
    app.argv = at_log_on ? Args{"/opt/tervox/TervoxAIStudio", "--auto-launch"}
                          : Args{"/opt/tervox/TervoxAIStudio"};
    auto c = fake::invoke(plugin, app, "is_autostart", shell::Json{{"window", "main"}});
    ASSERT_TRUE(c.handled);
    auto a = fake::await(app, c);
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.value, shell::Json(at_log_on));
  }
  EXPECT_FALSE(fake::invoke(plugin, app, "is_autostart ").handled);
}

}  // namespace
