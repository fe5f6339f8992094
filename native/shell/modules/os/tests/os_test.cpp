#include <gtest/gtest.h>

#include <cstdlib>

#include "module_harness.h"
#include "os_module.h"

using namespace shell::modules;

TEST(Os, LocaleNamesBecomeTags) {
  struct {
    const char* posix;
    std::optional<std::string> tag;
  } cases[] = {
      {"he_IL.UTF-8", "he-IL"}, {"en_US@euro", "en-US"}, {"de", "de"}, {"C", std::nullopt},
      {"C.UTF-8", std::nullopt}, {"POSIX", std::nullopt}, {"", std::nullopt},
  };
  for (auto& c : cases) EXPECT_EQ(bcp47_locale(c.posix), c.tag) << c.posix;
}

TEST(Os, LocaleComesFromTheFirstSetVariable) {
  setenv("LC_ALL", "", 1);
  setenv("LC_MESSAGES", "he_IL.UTF-8", 1);
  setenv("LANG", "en_US.UTF-8", 1);
  shell::testing::HarnessApp app;
  auto module = os_module();
  EXPECT_EQ(shell::testing::call(module, app, "locale").value, "he-IL");
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(shell::testing::call(module, app, "locale").value, nullptr);
  EXPECT_EQ(shell::testing::call(module, app, "os_type").value, "linux");
  EXPECT_EQ(shell::testing::call(module, app, "exe_extension").value, "");
  EXPECT_FALSE(shell::testing::call(module, app, "version").value.get<std::string>().empty());
  EXPECT_FALSE(shell::testing::call(module, app, "hostname").ok);  // not offered
}
