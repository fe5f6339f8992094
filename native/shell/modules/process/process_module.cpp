#include "process_module.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "shell/core/app.h"
#include "shell/core/args.h"

namespace shell::modules {

std::string relaunch_when_gone(const std::string& exe, const std::vector<std::string>& argv) {
  // Resolve now: after this process ends, /proc/self names another one.
  std::error_code ec;
  std::string file = exe == "/proc/self/exe" ? std::filesystem::read_symlink(exe, ec).string() : exe;
  if (ec || file.empty()) return "cannot find the program file: " + ec.message();
  std::vector<std::string> args = argv.empty() ? std::vector<std::string>{file} : argv;
  std::vector<char*> cargs;
  for (auto& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);

  // The watcher waits for the end of the pipe that only this process holds.
  int gone[2];
  if (::pipe2(gone, O_CLOEXEC) != 0) return std::string("cannot relaunch: ") + std::strerror(errno);
  pid_t pid = ::fork();
  if (pid < 0) {
    int err = errno;
    ::close(gone[0]);
    ::close(gone[1]);
    return std::string("cannot relaunch: ") + std::strerror(err);
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here on.
    ::close(gone[1]);
    ::setsid();
    if (::fork() != 0) ::_exit(0);  // the new instance must not be our child
    char c;
    while (::read(gone[0], &c, 1) < 0 && errno == EINTR) {
    }
    ::close(gone[0]);
    ::execv(file.c_str(), cargs.data());
    ::_exit(127);
  }
  ::close(gone[0]);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  // gone[1] stays open on purpose until the process ends.
  return {};
}

shell::Plugin process_module(ProcessOptions options) {
  std::vector<shell::Command> commands = {
      {"exit", shell::RunOn::Task,
       shell::takes(
           [](shell::Invocation& call, std::int64_t code) {
             call.app->exit(static_cast<int>(code));
             return shell::Outcome::success();
           },
           shell::arg<std::int64_t>("code"))},
      {"restart", shell::RunOn::Task,
       shell::takes([options](shell::Invocation& call) {
         auto e = options.relaunch(options.executable, call.app->args());
         if (!e.empty()) return shell::Outcome::failure(e);
         call.app->exit(0);
         return shell::Outcome::success();
       })},
  };
  return shell::make_plugin("process", std::move(commands));
}

}  // namespace shell::modules
