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

TEST(Log, ALogFolderThatCannotBeMadeSendsTheLogToStandardError) {
  // A file where the folder should be: no user, root included, can make it.
  auto base = std::filesystem::temp_directory_path() / ("tervox-log-blocked-" + std::to_string(getpid()));
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  std::ofstream(base / "logs") << "not a folder";
  testing::internal::CaptureStderr();
  auto problem = shell::start_native_log(base / "logs" / "app.log", nullptr);
  shell::log_info("test", "still logged");
  shell::stop_native_log();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(problem.find("cannot create log folder"), std::string::npos) << problem;
  EXPECT_NE(err.find("the log goes to standard error"), std::string::npos) << err;
  EXPECT_NE(err.find("[test][INFO] still logged"), std::string::npos) << err;
  std::filesystem::remove_all(base);
}
