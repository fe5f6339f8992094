// Runs gtk_window_check (a whole GTK program: the shell ends its process on
// exit) under the current X display. Skipped when DISPLAY is unset.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

TEST(WindowPluginGtk, ShowBringsBackAHiddenMinimizedWindowMappedRestoredAndActive) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  auto home = std::filesystem::temp_directory_path() / ("window-check-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (std::string extra : {"GDK_BACKEND=x11", "LIBGL_ALWAYS_SOFTWARE=1", "WEBKIT_DISABLE_DMABUF_RENDERER=1",
                            "WEBKIT_DISABLE_COMPOSITING_MODE=1"})
    env.push_back(extra);
  env.push_back("XDG_DATA_HOME=" + home.string());
  env.push_back("XDG_CACHE_HOME=" + home.string());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = GTK_WINDOW_CHECK;
  char* argv[] = {program.data(), nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  std::filesystem::remove_all(home);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the step named on standard error";
}
