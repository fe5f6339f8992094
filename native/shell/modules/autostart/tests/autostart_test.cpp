#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "autostart_module.h"
#include "desktop_entry.h"
#include "module_harness.h"

using namespace shell::modules;
namespace fs = std::filesystem;

TEST(DesktopEntry, QuotesArgumentsByTheExecRules) {
  struct Case {
    const char* arg;
    const char* quoted;
  } cases[] = {
      {"/opt/tervox/TervoxAIStudio", "/opt/tervox/TervoxAIStudio"},
      {"--auto-launch", "--auto-launch"},
      {"/home/a b/Tervox AI", "\"/home/a b/Tervox AI\""},
      {"/tmp/$HOME", "\"/tmp/\\$HOME\""},
      {"/tmp/say\"hi\"", "\"/tmp/say\\\"hi\\\"\""},
      {"/tmp/back\\slash", "\"/tmp/back\\\\slash\""},
      {"/tmp/`cmd`", "\"/tmp/\\`cmd\\`\""},
      {"/tmp/100%", "/tmp/100%%"},
      {"/tmp/it's", "\"/tmp/it's\""},
      {"", "\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quote_exec_argument(c.arg), c.quoted) << c.arg;
}

TEST(DesktopEntry, ExecValueEscapesBackslashesOnceMoreAsAStringValue) {
  // Quoting gives "/a\\b c"; the string value then doubles each backslash.
  EXPECT_EQ(exec_value("/a\\b c", {"--auto-launch"}), "\"/a\\\\\\\\b c\" --auto-launch");
  EXPECT_EQ(exec_value("/opt/x", {"--auto-launch"}), "/opt/x --auto-launch");
}

TEST(DesktopEntry, EntryNamesTheProgramAndItsArgument) {
  std::string e = autostart_entry("Tervox AI Studio", "/opt/Tervox AI/run", {"--auto-launch"});
  EXPECT_EQ(e.rfind("[Desktop Entry]\n", 0), 0u);
  EXPECT_NE(e.find("\nType=Application\n"), std::string::npos);
  EXPECT_NE(e.find("\nName=Tervox AI Studio\n"), std::string::npos);
  EXPECT_NE(e.find("\nExec=\"/opt/Tervox AI/run\" --auto-launch\n"), std::string::npos);
}

TEST(Autostart, EnableWritesTheEntryAndDisableRemovesIt) {
  fs::path dir = fs::temp_directory_path() / ("autostart-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  shell::testing::HarnessApp app;
  auto plugin = autostart_module("ai.tervox.agent", "Tervox AI Studio", {"--auto-launch"}, "/opt/t v/app");
  EXPECT_EQ(shell::testing::call(plugin, app, "is_enabled").value, false);
  ASSERT_TRUE(shell::testing::call(plugin, app, "enable").ok);
  fs::path entry = dir / "autostart" / "ai.tervox.agent.desktop";
  std::ifstream in(entry);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Exec=\"/opt/t v/app\" --auto-launch\n"), std::string::npos);
  EXPECT_EQ(shell::testing::call(plugin, app, "is_enabled").value, true);
  ASSERT_TRUE(shell::testing::call(plugin, app, "enable").ok);  // again: still one entry
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "autostart"), fs::directory_iterator()), 1);
  ASSERT_TRUE(shell::testing::call(plugin, app, "disable").ok);
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_TRUE(shell::testing::call(plugin, app, "disable").ok);  // nothing to remove is fine
  fs::remove_all(dir);
}
