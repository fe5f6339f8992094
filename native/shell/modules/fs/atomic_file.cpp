#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace shell::modules {

namespace {

std::string os_error(const std::string& what, const std::filesystem::path& p, int err) {
  return what + " " + p.string() + ": " + std::strerror(err);
}

}  // namespace

std::string replace_file(const std::filesystem::path& target, const std::function<std::string(int fd)>& fill) {
  auto failure = shell::replace_file(target, fill);
  if (!failure) return {};
  if (!failure->detail.empty()) return failure->step + " " + failure->path.string() + ": " + failure->detail;
  return os_error(failure->step, failure->path, failure->error);
}

std::string replace_file(const std::filesystem::path& target, std::string_view bytes) {
  return replace_file(target, [bytes](int fd) { return write_all(fd, bytes); });
}

std::string copy_file_replacing(const std::filesystem::path& from, const std::filesystem::path& to,
                                std::uint64_t* copied) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return os_error("cannot copy", from, errno);
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return os_error("cannot copy", from, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  }
  std::uint64_t total = 0;
  auto e = replace_file(to, [in, &total](int out) -> std::string {
    char buf[1 << 16];
    for (;;) {
      ssize_t n = ::read(in, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::strerror(errno);
      if (n == 0) return {};
      if (auto w = write_all(out, std::string_view(buf, static_cast<std::size_t>(n))); !w.empty()) return w;
      total += static_cast<std::uint64_t>(n);
    }
  });
  ::close(in);
  if (e.empty() && copied) *copied = total;
  return e;
}

}  // namespace shell::modules
