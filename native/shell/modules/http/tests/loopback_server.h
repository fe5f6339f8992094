#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the client's tests. Each
// connection gets one answer from `handler`; "/hang" never answers. The
// server stops (and drops hung connections) when destroyed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SeenRequest {
  std::string method, path, head, body;
};

class LoopbackServer {
 public:
  using Handler = std::function<std::string(const SeenRequest&)>;  // the raw response

  explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    (void)!::pipe2(stop_, O_CLOEXEC);
    thread_ = std::thread([this] { loop(); });
  }
  ~LoopbackServer() {
    (void)!::write(stop_[1], "x", 1);
    thread_.join();
    for (int c : hung_) ::close(c);
    ::close(fd_);
    ::close(stop_[0]);
    ::close(stop_[1]);
  }
  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::vector<SeenRequest> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  void loop() {
    for (;;) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      SeenRequest req;
      if (!read_request(c, req)) {
        ::close(c);
        continue;
      }
      {
        std::lock_guard lock(mutex_);
        seen_.push_back(req);
      }
      if (req.path == "/hang") {
        hung_.push_back(c);
        continue;
      }
      std::string out = handler_(req);
      (void)!::write(c, out.data(), out.size());
      ::close(c);
    }
  }
  bool read_request(int c, SeenRequest& req) {
    std::string data;
    char buf[4096];
    std::size_t head_end;
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
      pollfd p{c, POLLIN, 0};
      pollfd s{stop_[0], POLLIN, 0};
      pollfd both[2] = {p, s};
      ::poll(both, 2, -1);
      if (both[1].revents) return false;
      ssize_t n = ::read(c, buf, sizeof buf);
      if (n <= 0) return false;
      data.append(buf, n);
    }
    req.head = data.substr(0, head_end);
    auto sp = req.head.find(' ');
    req.method = req.head.substr(0, sp);
    req.path = req.head.substr(sp + 1, req.head.find(' ', sp + 1) - sp - 1);
    std::size_t length = 0;
    auto cl = req.head.find("Content-Length: ");
    if (cl != std::string::npos) length = std::stoul(req.head.substr(cl + 16));
    req.body = data.substr(head_end + 4);
    while (req.body.size() < length) {
      ssize_t n = ::read(c, buf, sizeof buf);
      if (n <= 0) return false;
      req.body.append(buf, n);
    }
    return true;
  }

  Handler handler_;
  int fd_ = -1, port_ = 0, stop_[2] = {-1, -1};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<SeenRequest> seen_;
  std::vector<int> hung_;
};
