#include "fs_module.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "atomic_file.h"
#include "codec.h"
#include "shell/core/app.h"
#include "shell/core/args.h"
#include "shell/scope/checks.h"

namespace shell::modules {

namespace fs = std::filesystem;
using shell::Outcome;

namespace {

class OpenFile : public Resource {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() override { close(); }
  void close() override {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Bytes written, or -1 with errno.
  ssize_t write(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0) {
      errno = EBADF;
      return -1;
    }
    auto e = write_all(fd_, bytes);
    return e.empty() ? static_cast<ssize_t>(bytes.size()) : -1;
  }

 private:
  std::mutex mutex_;
  int fd_;
};

std::string errno_text(const std::string& what, const std::string& path, int err = errno) {
  return what + " " + path + ": " + std::strerror(err);
}

// The module's configuration entry decides whether wildcards match names
// that begin with a dot.
shell::scope::PathRules path_rules(const shell::Invocation& call) {
  Json config = call.app ? call.app->plugin_config("fs") : Json();
  auto it = config.is_object() ? config.find("requireLiteralLeadingDot") : config.end();
  bool literal = config.is_object() && it != config.end() && it->is_boolean() && it->get<bool>();
  return {.literal_leading_dot = literal};
}

// Reads "path"-like argument `key` and checks it against the scope.
std::optional<std::string> scoped_arg(const shell::Invocation& call, std::string_view key, std::string& out) {
  std::string raw;
  if (auto e = shell::read_arg(call, key, raw)) return e;
  auto s = shell::scope::check_path(call.scopes, raw, path_rules(call));
  if (!s.error.empty()) return s.error;
  out = std::move(s.path);
  return std::nullopt;
}

bool flag(const shell::Invocation& call, std::string_view key, bool fallback, std::string& error) {
  std::optional<bool> v;
  if (auto e = shell::read_optional_arg(call, key, v)) {
    error = *e;
    return fallback;
  }
  return v.value_or(fallback);
}

// Shared by write_text_file and write_file.
Outcome write_bytes(const shell::Invocation& call, const std::string& path, std::string_view bytes) {
  std::string err;
  bool append = flag(call, "append", false, err);
  bool create = flag(call, "create", true, err);
  if (!err.empty()) return Outcome::failure(err);
  std::error_code ec;
  bool exists = fs::exists(path, ec);
  if (!create && !exists) return Outcome::failure(errno_text("cannot write", path, ENOENT));
  if (append) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    if (fd < 0) return Outcome::failure(errno_text("cannot open", path));
    auto e = write_all(fd, bytes);
    if (e.empty() && ::fsync(fd) != 0) e = std::strerror(errno);
    ::close(fd);
    if (!e.empty()) return Outcome::failure("cannot write " + path + ": " + e);
    return Outcome::success();
  }
  auto e = replace_file(path, bytes);
  return e.empty() ? Outcome::success() : Outcome::failure(e);
}

}  // namespace

shell::Plugin fs_module(std::shared_ptr<ResourceTable> resources) {
  std::vector<shell::Command> commands = {
      {"exists", shell::RunOn::Task,
       [](shell::Invocation& call) {
         std::string path;
         if (auto e = scoped_arg(call, "path", path)) return Outcome::failure(*e);
         std::error_code ec;
         return Outcome::success(fs::exists(fs::symlink_status(path, ec)));
       }},
      {"read_text_file", shell::RunOn::Task,
       [](shell::Invocation& call) {
         std::string path;
         if (auto e = scoped_arg(call, "path", path)) return Outcome::failure(*e);
         std::error_code ec;
         if (fs::is_directory(path, ec)) return Outcome::failure(errno_text("cannot read", path, EISDIR));
         std::ifstream in(path, std::ios::binary);
         if (!in) return Outcome::failure(errno_text("cannot read", path));
         std::stringstream text;
         text << in.rdbuf();
         if (in.bad()) return Outcome::failure(errno_text("cannot read", path));
         std::string s = text.str();
         if (!is_valid_utf8(s)) return Outcome::failure("cannot read " + path + ": the file is not valid UTF-8");
         return Outcome::success(std::move(s));
       }},
      {"write_text_file", shell::RunOn::Task,
       [](shell::Invocation& call) {
         std::string path, data;
         if (auto e = scoped_arg(call, "path", path)) return Outcome::failure(*e);
         if (auto e = shell::read_arg(call, "data", data)) return Outcome::failure(*e);
         return write_bytes(call, path, data);
       }},
      {"write_file", shell::RunOn::Task,
       [](shell::Invocation& call) {
         std::string path, data;
         if (auto e = scoped_arg(call, "path", path)) return Outcome::failure(*e);
         if (auto e = shell::read_arg(call, "data", data)) return Outcome::failure(*e);
         auto bytes = base64_decode(data);
         if (!bytes) return Outcome::failure(shell::args_error(call.command, "data", "not base64 text"));
         return write_bytes(call, path, *bytes);
       }},
      {"mkdir", shell::RunOn::Task,
       [](shell::Invocation& call) {
         std::string path, err;
         if (auto e = scoped_arg(call, "path", path)) return Outcome::failure(*e);
         bool recursive = flag(call, "recursive", false, err);
         if (!err.empty()) return Outcome::failure(err);
         std::error_code ec;
         if (recursive) {
           fs::create_directories(path, ec);
           if (ec) return Outcome::failure("cannot create folder " + path + ": " + ec.message());
         } else if (::mkdir(path.c_str(), 0777) != 0) {
           return Outcome::failure(errno_text("cannot create folder", path));
         }
         return Outcome::success();
       }},
      {"copy_file", shell::RunOn::Task,
       [](shell::Invocation& call) {
         std::string from, to;
         if (auto e = scoped_arg(call, "fromPath", from)) return Outcome::failure(*e);
         if (auto e = scoped_arg(call, "toPath", to)) return Outcome::failure(*e);
         auto e = copy_file_replacing(from, to);
         return e.empty() ? Outcome::success() : Outcome::failure(e);
       }},
      {"remove", shell::RunOn::Task,
       [](shell::Invocation& call) {
         std::string path, err;
         if (auto e = scoped_arg(call, "path", path)) return Outcome::failure(*e);
         bool recursive = flag(call, "recursive", false, err);
         if (!err.empty()) return Outcome::failure(err);
         std::error_code ec;
         if (!fs::exists(fs::symlink_status(path, ec))) return Outcome::failure(errno_text("cannot remove", path, ENOENT));
         if (recursive) fs::remove_all(path, ec);
         else fs::remove(path, ec);
         if (ec) return Outcome::failure("cannot remove " + path + ": " + ec.message());
         return Outcome::success();
       }},
      {"open", shell::RunOn::Task,
       [resources](shell::Invocation& call) {
         std::string path, err;
         if (auto e = scoped_arg(call, "path", path)) return Outcome::failure(*e);
         bool read = flag(call, "read", false, err), write = flag(call, "write", false, err);
         bool append = flag(call, "append", false, err), truncate = flag(call, "truncate", false, err);
         bool create = flag(call, "create", false, err), create_new = flag(call, "createNew", false, err);
         if (!err.empty()) return Outcome::failure(err);
         if (!read && !write && !append) read = true;
         int flags = O_CLOEXEC;
         flags |= (write || append) ? (read ? O_RDWR : O_WRONLY) : O_RDONLY;
         if (append) flags |= O_APPEND;
         if (truncate) flags |= O_TRUNC;
         if (create_new) flags |= O_CREAT | O_EXCL;
         else if (create) flags |= O_CREAT;
         if ((create || create_new || truncate) && !(write || append))
           return Outcome::failure("cannot open " + path + ": creating or truncating needs write or append");
         int fd = ::open(path.c_str(), flags, 0666);
         if (fd < 0) return Outcome::failure(errno_text("cannot open", path));
         return Outcome::success(resources->add(std::make_shared<OpenFile>(fd)));
       }},
      {"write", shell::RunOn::Task,
       [resources](shell::Invocation& call) {
         std::uint64_t rid = 0;
         std::string data;
         if (auto e = shell::read_arg(call, "rid", rid)) return Outcome::failure(*e);
         if (auto e = shell::read_arg(call, "data", data)) return Outcome::failure(*e);
         auto file = resources->get<OpenFile>(rid);
         if (!file) return Outcome::failure("no open file with id " + std::to_string(rid));
         auto bytes = base64_decode(data);
         if (!bytes) return Outcome::failure(shell::args_error(call.command, "data", "not base64 text"));
         ssize_t n = file->write(*bytes);
         if (n < 0) return Outcome::failure(std::string("cannot write: ") + std::strerror(errno));
         return Outcome::success(n);
       }},
  };
  return shell::make_plugin("fs", std::move(commands));
}

}  // namespace shell::modules
