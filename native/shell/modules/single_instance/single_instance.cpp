#include "shell/modules/single_instance/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

std::string listen_for_instances(const std::filesystem::path& socket_path,
                                 std::function<void(std::vector<std::string>, std::string)> on_message) {
  std::error_code ec;
  auto dir = socket_path.parent_path();
  std::filesystem::create_directories(dir, ec);
  // Only this user may reach the socket.
  if (::chmod(dir.c_str(), 0700) != 0) return "cannot secure " + dir.string() + ": " + std::strerror(errno);
  struct stat st{};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
    return "runtime folder " + dir.string() + " is not ours";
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

Plugin single_instance_plugin(const std::string& identifier, SecondInstanceFn callback) {
  Plugin p;
  p.id = "single-instance";
  p.setup = [identifier, callback](App& app) -> std::string {
    auto socket = app_dirs(identifier).runtime / "instance.sock";
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec).string();
    if (hand_over_to_running_instance(socket, app.args(), cwd)) {
      std::fflush(stdout);
      std::_Exit(0);
    }
    App* a = &app;
    std::string err = listen_for_instances(socket, [a, callback](std::vector<std::string> args, std::string cwd) {
      a->run_on_main([a, callback, args = std::move(args), cwd = std::move(cwd)] { callback(*a, args, cwd); });
    });
    if (!err.empty()) log_warn("shell::single_instance", err);
    return {};
  };
  return p;
}

}  // namespace shell
