#include "shell/modules/single_instance/single_instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Many starts released at one moment, as a desktop that restores a session
// or a double click in a file manager does: exactly one may go on.
TEST(SingleInstance, StartsAtOneMomentLeaveOneInstance) {
  constexpr int kStarts = 12;
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    auto runtime = std::filesystem::temp_directory_path() /
                   ("tervox-instance-" + std::to_string(getpid()) + "-" + std::to_string(round));
    std::filesystem::remove_all(runtime);
    int barrier[2], results[2];
    ASSERT_EQ(pipe(barrier), 0);
    ASSERT_EQ(pipe(results), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kStarts; ++i) {
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        close(barrier[1]);
        close(results[0]);
        char c;
        (void)!read(barrier[0], &c, 1);  // returns for all at once when the parent closes its end
        std::string warning;
        auto start = shell::start_or_hand_over(runtime, {"--start", std::to_string(i)}, "/",
                                               [](std::vector<std::string>, std::string) {}, warning);
        char word = start == shell::InstanceStart::First ? 'F' : start == shell::InstanceStart::HandedOver ? 'H' : 'U';
        (void)!write(results[1], &word, 1);
        // The one instance listens on until the others have come and gone.
        if (start == shell::InstanceStart::First) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        _exit(0);
      }
      children.push_back(pid);
    }
    close(barrier[0]);
    close(results[1]);
    close(barrier[1]);
    std::string words;
    char buf[64];
    for (ssize_t n; (n = read(results[0], buf, sizeof buf)) > 0;) words.append(buf, static_cast<size_t>(n));
    close(results[0]);
    for (pid_t p : children) waitpid(p, nullptr, 0);
    std::filesystem::remove_all(runtime);
    EXPECT_EQ(std::count(words.begin(), words.end(), 'F'), 1) << "round " << round << ": " << words;
    EXPECT_EQ(std::count(words.begin(), words.end(), 'H'), kStarts - 1) << "round " << round << ": " << words;
  }
}

// An instance that holds the lock but never listens is not taken for none:
// the later start does not run beside it.
TEST(SingleInstance, ALockHeldWithoutAListenerIsNoRoomForASecond) {
  auto runtime = std::filesystem::temp_directory_path() / ("tervox-instance-held-" + std::to_string(getpid()));
  std::filesystem::remove_all(runtime);
  std::string error;
  int held = shell::claim_instance_lock(runtime / "instance.lock", error);
  ASSERT_GE(held, 0) << error;
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(held);  // the child's copy; the parent's still holds the lock
    std::string warning;
    auto start = shell::start_or_hand_over(runtime, {}, "/", [](std::vector<std::string>, std::string) {}, warning,
                                           std::chrono::milliseconds(300));
    _exit(start == shell::InstanceStart::Unanswered ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(held);
  // Let go, the next start is the instance.
  std::string warning;
  int again = shell::claim_instance_lock(runtime / "instance.lock", error);
  EXPECT_GE(again, 0) << error;
  close(again);
  std::filesystem::remove_all(runtime);
}

}  // namespace
