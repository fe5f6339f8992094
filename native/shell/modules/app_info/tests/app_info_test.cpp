#include <gtest/gtest.h>

#include "app_info_module.h"
#include "module_harness.h"

TEST(AppInfo, AnswersThePackageFacts) {
  shell::testing::HarnessApp app;
  auto module = shell::modules::app_info_module({"Tervox AI Studio", "0.1.0", "0.1.0"});
  EXPECT_EQ(shell::testing::call(module, app, "name").value, "Tervox AI Studio");
  EXPECT_EQ(shell::testing::call(module, app, "version").value, "0.1.0");
  EXPECT_EQ(shell::testing::call(module, app, "shell_version").value, "0.1.0");
}
