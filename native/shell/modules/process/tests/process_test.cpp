#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "module_harness.h"
#include "process_module.h"
#include "shell/modules/single_instance/single_instance.h"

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

// The new instance starts once the old one has let go of its single-instance
// socket: its hand-over check then finds no running instance to take over.
TEST(Process, TheNewInstanceStartsAfterTheOldOneEnded) {
  auto dir = std::filesystem::temp_directory_path() / ("tervox-relaunch-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto socket = dir / "run" / "instance.sock";
  auto out = dir / "probe";
  pid_t old = fork();
  ASSERT_GE(old, 0);
  if (old == 0) {
    if (!shell::listen_for_instances(socket, [](std::vector<std::string>, std::string) {}).empty()) _exit(2);
    auto e = relaunch_when_gone(INSTANCE_PROBE, {INSTANCE_PROBE, socket.string(), out.string()});
    // Stay a moment, so that a relaunch that does not wait would reach this listener.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    _exit(e.empty() ? 0 : 1);
  }
  int status = 0;
  waitpid(old, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // Bounded wait for the detached program; not a timing assertion.
  for (int i = 0; i < 3000 && !std::filesystem::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out);
  std::string word;
  in >> word;
  EXPECT_EQ(word, "started");
  std::filesystem::remove_all(dir);
}
