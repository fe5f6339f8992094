#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "log_module.h"
#include "module_harness.h"
#include "shell/core/log.h"

TEST(Log, APageRecordReachesTheNativeLog) {
  auto file = std::filesystem::temp_directory_path() / ("tervox-log-" + std::to_string(getpid())) / "app.log";
  std::vector<std::string> to_windows;
  ASSERT_EQ(shell::start_native_log(file, [&](shell::LogLevel, const std::string& line, const std::string&) {
              to_windows.push_back(line);
            }),
            "");
  shell::testing::HarnessApp app;
  auto module = shell::modules::log_module();
  ASSERT_TRUE(shell::testing::call(module, app, "log",
                                   {{"level", "error"}, {"message", "Unhandled promise rejection"}, {"location", "App.tsx"}})
                  .ok);
  auto bad = shell::testing::call(module, app, "log", {{"level", "fatal"}, {"message", "x"}});
  EXPECT_NE(bad.error.find("unknown level"), std::string::npos);
  shell::stop_native_log();

  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("[webview:App.tsx][ERROR] Unhandled promise rejection"), std::string::npos) << text.str();
  std::filesystem::remove_all(file.parent_path());
}
