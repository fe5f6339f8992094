// Runs the OCR program with posix_spawn: argv only, no shell, three pipes,
// its own process group so that a time limit ends its children too.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "plugins/ocr/ocr_runner.h"
#include "shell/core/log.h"

extern char** environ;

namespace ocr {

namespace {

constexpr const char* LOG_TARGET = "mor_ocr::commands";

std::string os_error(int code) {
  return std::generic_category().message(code) + " (os error " + std::to_string(code) + ")";
}

class Fd {
 public:
  Fd() = default;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read, write;
};

int open_pipe(Pipe& p) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  p.read.reset(fds[0]);
  p.write.reset(fds[1]);
  return 0;
}

int spawn(const std::filesystem::path& program, const std::string& image, Pipe& in, Pipe& out,
          Pipe& err, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_adddup2(&actions, in.read.get(), 0);
  posix_spawn_file_actions_adddup2(&actions, out.write.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, err.write.get(), 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // A worker thread's signal mask and ignored signals are not the program's.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::string prog = program.string();
  std::string arg = image;
  char* argv[] = {prog.data(), arg.data(), nullptr};
  int rc = ::posix_spawn(&pid, prog.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return rc;
}

int reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// A program may close its output and still not end: it is ended at the deadline.
int reap_by(pid_t pid, std::chrono::steady_clock::time_point deadline, bool& timed_out) {
  int status = 0;
  for (;;) {
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return status;
    if (std::chrono::steady_clock::now() >= deadline) {
      timed_out = true;
      ::kill(-pid, SIGKILL);
      return reap(pid);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

std::optional<std::filesystem::path> program_beside_executable(std::string& error) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    error = ec.message() + " (os error " + std::to_string(ec.value()) + ")";
    return std::nullopt;
  }
  if (!exe.has_parent_path()) {
    error = "the running executable has no parent folder";
    return std::nullopt;
  }
  return exe.parent_path() / "ocr";
}

shell::Outcome run_first_line(const std::filesystem::path& program, const std::string& image,
                              std::chrono::milliseconds timeout,
                              const std::function<void(const shell::Outcome&)>& on_answer,
                              RunReport* report) {
  std::optional<shell::Outcome> answer;
  auto give = [&](shell::Outcome o) {
    if (answer) return;
    answer = std::move(o);
    on_answer(*answer);
  };

  Pipe in, out, err;
  for (Pipe* p : {&in, &out, &err}) {
    if (int e = open_pipe(*p)) {
      give(shell::Outcome::failure(os_error(e)));
      return *answer;
    }
  }
  pid_t pid = -1;
  if (int e = spawn(program, image, in, out, err, pid)) {
    give(shell::Outcome::failure(os_error(e)));
    return *answer;
  }
  if (report) report->pid = pid;
  in.read.reset();
  out.write.reset();
  err.write.reset();

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string out_bytes, err_bytes;
  bool out_open = true, err_open = true;
  bool timed_out = false;
  char buf[8192];

  while (out_open || err_open) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd fds[2] = {{out_open ? out.read.get() : -1, POLLIN, 0}, {err_open ? err.read.get() : -1, POLLIN, 0}};
    int n = ::poll(fds, 2, static_cast<int>(std::min<long long>(left.count() + 1, 60000)));
    if (n < 0) {
      if (errno == EINTR) continue;
      give(shell::Outcome::success(""));
      timed_out = true;  // cannot watch it any more: end it
      break;
    }
    // Standard output first: when both streams are ready at once, their order
    // is unknown, and the line is what the caller is waiting for.
    for (int which = 0; which < 2; ++which) {
      if (!fds[which].revents) continue;
      bool& open = which == 0 ? out_open : err_open;
      std::string& bytes = which == 0 ? out_bytes : err_bytes;
      int fd = which == 0 ? out.read.get() : err.read.get();
      ssize_t got = ::read(fd, buf, sizeof buf);
      if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (got <= 0) {
        open = false;
        // Output that ends without a terminator is one last line; a read
        // error counts as anything but a standard-output line.
        if (!answer && !bytes.empty() && got == 0)
          give(which == 0 ? shell::Outcome::success(utf8_lossy(bytes)) : shell::Outcome::success(""));
        if (!answer && got < 0) give(shell::Outcome::success(""));
        continue;
      }
      if (answer) continue;  // after the first event everything is dropped
      bytes.append(buf, static_cast<std::size_t>(got));
      if (auto len = first_line_length(bytes))
        give(which == 0 ? shell::Outcome::success(utf8_lossy(std::string_view(bytes).substr(0, *len)))
                        : shell::Outcome::success(""));
    }
  }

  if (timed_out) {
    ::kill(-pid, SIGKILL);
    if (!answer) shell::log_warn(LOG_TARGET, "the OCR program gave no answer in time and was ended");
  }
  out.read.reset();
  err.read.reset();
  // The end of the process (or our ending it) before any line.
  give(shell::Outcome::success(""));
  // The call has its answer: the program gets nothing more on its input.
  in.write.reset();
  int status = timed_out ? reap(pid) : reap_by(pid, deadline, timed_out);
  if (report) {
    report->timed_out = timed_out;
    report->wait_status = status;
  }
  return *answer;
}

}  // namespace ocr
