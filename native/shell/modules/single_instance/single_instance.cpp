#include "shell/modules/single_instance/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <thread>

#include "shell/core/app.h"
#include "shell/core/app_dirs.h"
#include "shell/core/json.h"
#include "shell/core/log.h"

namespace shell {

namespace {

bool make_address(const std::filesystem::path& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string s = path.string();
  if (s.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
  return true;
}

bool write_all(int fd, const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    off += static_cast<size_t>(n);
  }
  return true;
}

std::string read_all(int fd, size_t limit) {
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (out.size() > limit) break;
  }
  return out;
}

// Only this user may reach the socket and the lock.
std::string secure_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (::chmod(dir.c_str(), 0700) != 0) return "cannot secure " + dir.string() + ": " + std::strerror(errno);
  struct stat st{};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return "runtime folder " + dir.string() + " is not ours";
  return {};
}

}  // namespace

bool hand_over_to_running_instance(const std::filesystem::path& socket_path,
                                   const std::vector<std::string>& args, const std::string& cwd) {
  sockaddr_un addr;
  if (!make_address(socket_path, addr)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return false;
  }
  Json msg = {{"args", args}, {"cwd", cwd}};
  bool ok = write_all(fd, msg.dump(-1, ' ', false, Json::error_handler_t::replace));
  ::shutdown(fd, SHUT_WR);
  // Wait for the running instance to take the message before ending.
  char ack;
  ok = ok && ::read(fd, &ack, 1) == 1;
  ::close(fd);
  return ok;
}

std::string listen_for_instances(const std::filesystem::path& socket_path, MessageFn on_message) {
  if (auto err = secure_folder(socket_path.parent_path()); !err.empty()) return err;
  sockaddr_un addr;
  if (!make_address(socket_path, addr)) return "socket path too long: " + socket_path.string();
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::string("socket: ") + std::strerror(errno);
  // A socket file left by a crashed instance answers no connect; replace it.
  ::unlink(socket_path.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
    std::string e = std::strerror(errno);
    ::close(fd);
    return "cannot listen on " + socket_path.string() + ": " + e;
  }
  std::thread([fd, on_message = std::move(on_message)] {
    for (;;) {
      int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;
      }
      ucred cred{};
      socklen_t len = sizeof cred;
      if (::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid()) {
        ::close(c);
        continue;
      }
      Json msg = Json::parse(read_all(c, 1 << 20), nullptr, false);
      char ack = 1;
      (void)!::write(c, &ack, 1);
      ::close(c);
      if (!msg.is_object()) continue;
      std::vector<std::string> args;
      if (msg.contains("args") && msg["args"].is_array())
        for (auto& a : msg["args"])
          if (a.is_string()) args.push_back(a.get<std::string>());
      std::string cwd = msg.value("cwd", "");
      on_message(std::move(args), std::move(cwd));
    }
  }).detach();
  return {};
}

int claim_instance_lock(const std::filesystem::path& lock_path, std::string& error) {
  if (error = secure_folder(lock_path.parent_path()); !error.empty()) return -1;
  // Close-on-exec: a program we start must not keep the lock after we end.
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = "cannot open " + lock_path.string() + ": " + std::strerror(errno);
    return -1;
  }
  int r;
  do r = ::flock(fd, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r == 0) return fd;
  error = errno == EWOULDBLOCK ? std::string() : "cannot lock " + lock_path.string() + ": " + std::strerror(errno);
  ::close(fd);
  return -1;
}

InstanceStart start_or_hand_over(const std::filesystem::path& runtime, const std::vector<std::string>& args,
                                 const std::string& cwd, MessageFn on_message, std::string& warning,
                                 std::chrono::milliseconds patience) {
  auto socket = runtime / "instance.sock";
  // The lock, held for the whole run, decides which of two starts at the
  // same moment is the one: without it both could find no listener, replace
  // each other's socket and run on. The kernel lets it go when the process
  // ends, however it ends.
  std::string lock_error;
  int lock = claim_instance_lock(runtime / "instance.lock", lock_error);
  if (lock < 0 && lock_error.empty()) {
    // Another instance holds it; it may still be setting up its socket.
    const auto until = std::chrono::steady_clock::now() + patience;
    do {
      if (hand_over_to_running_instance(socket, args, cwd)) return InstanceStart::HandedOver;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < until);
    return InstanceStart::Unanswered;
  }
  if (lock < 0) {
    // No lock to be had (an odd runtime folder): the socket alone decides.
    warning = lock_error;
    if (hand_over_to_running_instance(socket, args, cwd)) return InstanceStart::HandedOver;
  }
  if (auto err = listen_for_instances(socket, std::move(on_message)); !err.empty())
    warning += (warning.empty() ? "" : "; ") + err;
  return InstanceStart::First;
}

Plugin single_instance_plugin(const std::string& identifier, SecondInstanceFn callback) {
  Plugin p;
  p.id = "single-instance";
  p.setup = [identifier, callback](App& app) -> std::string {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec).string();
    App* a = &app;
    std::string warning;
    auto start = start_or_hand_over(
        app_dirs(identifier).runtime, app.args(), cwd,
        [a, callback](std::vector<std::string> args, std::string cwd) {
          a->run_on_main([a, callback, args = std::move(args), cwd = std::move(cwd)] { callback(*a, args, cwd); });
        },
        warning);
    if (start == InstanceStart::HandedOver) {
      std::fflush(stdout);
      std::_Exit(0);
    }
    if (start == InstanceStart::Unanswered) {
      std::fprintf(stderr, "another instance is running but did not take the hand-over\n");
      std::fflush(stderr);
      std::_Exit(1);
    }
    if (!warning.empty()) log_warn("shell::single_instance", warning);
    return {};
  };
  return p;
}

}  // namespace shell
