#include "shell/core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace shell {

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

std::optional<ReplaceFailure> replace_file(const std::filesystem::path& requested,
                                           const std::function<std::string(int fd)>& fill) {
  std::error_code ec;
  std::filesystem::path target = requested;
  if (std::filesystem::is_symlink(requested, ec)) {
    auto real = std::filesystem::weakly_canonical(requested, ec);
    if (!ec) target = real;
  }
  mode_t mode = 0666;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return ReplaceFailure{"cannot write", target, EISDIR, {}};
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  std::string tmpl = (target.parent_path() / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return ReplaceFailure{"cannot create a temporary file for", target, errno, {}};
  auto fail = [&](ReplaceFailure f) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return f;
  };
  if (::fchmod(fd, mode) != 0) return fail({"cannot set permissions of", tmpl, errno, {}});
  if (auto e = fill(fd); !e.empty()) return fail({"cannot write", target, errno, std::move(e)});
  if (::fsync(fd) != 0) return fail({"cannot flush", target, errno, {}});
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmpl.c_str());
    return ReplaceFailure{"cannot write", target, err, {}};
  }
  if (::rename(tmpl.c_str(), target.c_str()) != 0) {
    int err = errno;
    ::unlink(tmpl.c_str());
    return ReplaceFailure{"cannot replace", target, err, {}};
  }
  // The rename itself must reach the disk too.
  int dir = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

}  // namespace shell
