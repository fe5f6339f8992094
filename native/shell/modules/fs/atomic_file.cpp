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

std::string write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::strerror(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::string replace_file(const std::filesystem::path& requested,
                         const std::function<std::string(int fd)>& fill) {
  std::error_code ec;
  std::filesystem::path target = requested;
  if (std::filesystem::is_symlink(requested, ec)) {
    auto real = std::filesystem::weakly_canonical(requested, ec);
    if (!ec) target = real;
  }
  mode_t mode = 0666;
  struct stat st {};
  bool existed = ::stat(target.c_str(), &st) == 0;
  if (existed) {
    if (S_ISDIR(st.st_mode)) return os_error("cannot write", target, EISDIR);
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  std::string tmpl = (target.parent_path() / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return os_error("cannot create a temporary file for", target, errno);
  auto fail = [&](const std::string& e) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return e;
  };
  if (::fchmod(fd, mode) != 0) return fail(os_error("cannot set permissions of", tmpl, errno));
  if (auto e = fill(fd); !e.empty()) return fail("cannot write " + target.string() + ": " + e);
  if (::fsync(fd) != 0) return fail(os_error("cannot flush", target, errno));
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmpl.c_str());
    return os_error("cannot write", target, err);
  }
  if (::rename(tmpl.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(tmpl.c_str());
    return os_error("cannot replace", target, err);
  }
  // The rename itself must reach the disk too.
  int dir = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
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
