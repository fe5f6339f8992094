#include "file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/core/app.h"
#include "shell/core/args.h"
#include "shell/scope/checks.h"

namespace shell::modules {

namespace fs = std::filesystem;

namespace {

std::string os_error(const std::string& what, const fs::path& p, int err) {
  return what + " " + p.string() + ": " + std::strerror(err);
}

// The "fs" configuration entry decides whether wildcards match names that
// begin with a dot.
shell::scope::PathRules path_rules(const shell::Invocation& call) {
  Json config = call.app ? call.app->plugin_config("fs") : Json();
  auto it = config.is_object() ? config.find("requireLiteralLeadingDot") : config.end();
  bool literal = config.is_object() && it != config.end() && it->is_boolean() && it->get<bool>();
  return {.literal_leading_dot = literal};
}

}  // namespace

std::optional<std::string> read_path_arg(const shell::Invocation& call, const shell::CallScopes& scopes,
                                         std::string_view key, std::string& out) {
  std::string raw;
  if (auto e = shell::read_arg(call, key, raw)) return e;
  auto s = shell::scope::check_path(scopes, raw, path_rules(call));
  if (!s.ok()) return s.error;
  out = std::move(s.path);
  return std::nullopt;
}

bool path_exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

std::string write_whole_file(const fs::path& target, const std::function<std::string(int fd)>& fill) {
  auto failure = shell::replace_file(target, fill);
  if (!failure) return {};
  if (!failure->detail.empty()) return failure->step + " " + failure->path.string() + ": " + failure->detail;
  return os_error(failure->step, failure->path, failure->error);
}

std::string write_whole_file(const fs::path& target, std::string_view bytes) {
  return write_whole_file(target, [bytes](int fd) { return write_all(fd, bytes); });
}

std::string copy_file_replacing(const fs::path& from, const fs::path& to, std::uint64_t* copied) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return os_error("cannot copy", from, errno);
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return os_error("cannot copy", from, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  }
  std::uint64_t total = 0;
  auto e = write_whole_file(to, [in, &total](int out) -> std::string {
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
