#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "module_harness.h"
#include "process_module.h"

using namespace shell::modules;
using shell::Json;

TEST(Process, ExitPassesTheCode) {
  shell::testing::HarnessApp app;
  auto module = process_module();
  EXPECT_TRUE(shell::testing::call(module, app, "exit", {{"code", 3}}).ok);
  EXPECT_FALSE(shell::testing::call(module, app, "exit", {{"code", "x"}}).ok);
  EXPECT_EQ(app.exit_codes, std::vector<int>{3});
}

TEST(Process, RestartRelaunchesWithTheSameArgumentsThenExits) {
  shell::testing::HarnessApp app;
  app.argv = {"/opt/tervox/tervox", "--auto-launch"};
  std::vector<std::string> relaunched;
  ProcessOptions options;
  options.relaunch = [&](const std::string& exe, const std::vector<std::string>& argv) {
    relaunched = argv;
    relaunched.insert(relaunched.begin(), exe);
    return std::string();
  };
  auto module = process_module(options);
  ASSERT_TRUE(shell::testing::call(module, app, "restart").ok);
  EXPECT_EQ(relaunched, (std::vector<std::string>{"/proc/self/exe", "/opt/tervox/tervox", "--auto-launch"}));
  EXPECT_EQ(app.exit_codes, std::vector<int>{0});

  options.relaunch = [](const std::string&, const std::vector<std::string>&) { return std::string("no exe"); };
  auto failing = process_module(options);
  shell::testing::HarnessApp app2;
  EXPECT_FALSE(shell::testing::call(failing, app2, "restart").ok);
  EXPECT_TRUE(app2.exit_codes.empty());  // a failed relaunch keeps the program running
}

// The new instance starts only once the old process has ended.
TEST(Process, TheNewInstanceStartsAfterTheOldOneEnded) {
  auto out = std::filesystem::temp_directory_path() / ("tervox-relaunch-" + std::to_string(getpid()));
  std::filesystem::remove(out);
  pid_t old = fork();
  ASSERT_GE(old, 0);
  if (old == 0) {
    std::string script = "if kill -0 " + std::to_string(getpid()) + " 2>/dev/null; then echo alive; else echo gone; fi > " +
                         out.string() + ".tmp && mv " + out.string() + ".tmp " + out.string();
    auto e = relaunch_when_gone("/bin/sh", {"sh", "-c", script});
    _exit(e.empty() ? 0 : 1);
  }
  int status = 0;
  waitpid(old, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // Bounded wait for the detached program; not a timing assertion.
  for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out);
  std::string word;
  in >> word;
  EXPECT_EQ(word, "gone");
  std::filesystem::remove(out);
}
