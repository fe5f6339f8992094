#include "fs_module.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "codec.h"
#include "file_ops.h"
#include "shell/core/args.h"

namespace shell::modules {

namespace fs = std::filesystem;
using shell::Invocation;
using shell::Outcome;
using shell::task_command;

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

// ---- the command bodies, on typed arguments ---------------------------------

struct WriteOptions {
  bool append = false;
  bool create = true;
};

struct OpenOptions {
  bool read = false, write = false, append = false, truncate = false, create = false, create_new = false;
};

Outcome exists(const std::string& path) { return Outcome::success(path_exists(path)); }

Outcome read_text_file(const std::string& path) {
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
}

// Both write_text_file and write_file.
Outcome write_bytes(const std::string& path, std::string_view bytes, WriteOptions options) {
  if (!options.create && !path_exists(path)) return Outcome::failure(errno_text("cannot write", path, ENOENT));
  if (!options.append) return Outcome::from_error(write_whole_file(path, bytes));
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | (options.create ? O_CREAT : 0), 0666);
  if (fd < 0) return Outcome::failure(errno_text("cannot open", path));
  auto e = write_all(fd, bytes);
  if (e.empty() && ::fsync(fd) != 0) e = std::strerror(errno);
  ::close(fd);
  if (!e.empty()) return Outcome::failure("cannot write " + path + ": " + e);
  return Outcome::success();
}

Outcome make_folder(const std::string& path, bool recursive) {
  if (!recursive) return ::mkdir(path.c_str(), 0777) == 0 ? Outcome::success()
                                                          : Outcome::failure(errno_text("cannot create folder", path));
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) return Outcome::failure("cannot create folder " + path + ": " + ec.message());
  return Outcome::success();
}

Outcome copy_file(const std::string& from, const std::string& to) {
  return Outcome::from_error(copy_file_replacing(from, to));
}

Outcome remove(const std::string& path, bool recursive) {
  if (!path_exists(path)) return Outcome::failure(errno_text("cannot remove", path, ENOENT));
  std::error_code ec;
  if (recursive) fs::remove_all(path, ec);
  else fs::remove(path, ec);
  if (ec) return Outcome::failure("cannot remove " + path + ": " + ec.message());
  return Outcome::success();
}

Outcome open(ResourceTable& resources, const std::string& path, OpenOptions o) {
  if (!o.read && !o.write && !o.append) o.read = true;
  if ((o.create || o.create_new || o.truncate) && !(o.write || o.append))
    return Outcome::failure("cannot open " + path + ": creating or truncating needs write or append");
  int flags = O_CLOEXEC;
  flags |= (o.write || o.append) ? (o.read ? O_RDWR : O_WRONLY) : O_RDONLY;
  if (o.append) flags |= O_APPEND;
  if (o.truncate) flags |= O_TRUNC;
  if (o.create_new) flags |= O_CREAT | O_EXCL;
  else if (o.create) flags |= O_CREAT;
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return Outcome::failure(errno_text("cannot open", path));
  return Outcome::success(resources.add(std::make_shared<OpenFile>(fd)));
}

Outcome write(ResourceTable& resources, std::uint64_t rid, std::string_view bytes) {
  auto file = resources.get<OpenFile>(rid);
  if (!file) return Outcome::failure("no open file with id " + std::to_string(rid));
  ssize_t n = file->write(bytes);
  if (n < 0) return Outcome::failure(std::string("cannot write: ") + std::strerror(errno));
  return Outcome::success(n);
}

// ---- argument readers ---------------------------------------------------------

auto path(std::string_view key) {
  return shell::reads({{std::string(key), "string"}}, [key](shell::ArgReader& in) {
    std::string out;
    in.read([&] { return read_path_arg(in.call(), in.call().scopes, key, out); });
    return out;
  });
}

auto base64_bytes(std::string_view key) {
  return shell::reads({{std::string(key), "string"}}, [key](shell::ArgReader& in) {
    auto text = in.required<std::string>(key);
    std::string bytes;
    in.read([&]() -> std::optional<std::string> {
      auto decoded = base64_decode(text);
      if (!decoded) return shell::args_error(in.call().command, key, "not base64 text");
      bytes = std::move(*decoded);
      return std::nullopt;
    });
    return bytes;
  });
}

const auto write_options = shell::reads({{"append", "boolean", true}, {"create", "boolean", true}}, [](shell::ArgReader& in) {
  WriteOptions w;
  w.append = in.optional("append", false);
  w.create = in.optional("create", true);
  return w;
});

const auto open_options = shell::reads({{"read", "boolean", true},
                                        {"write", "boolean", true},
                                        {"append", "boolean", true},
                                        {"truncate", "boolean", true},
                                        {"create", "boolean", true},
                                        {"createNew", "boolean", true}},
                                       [](shell::ArgReader& in) {
  OpenOptions o;
  o.read = in.optional("read", false);
  o.write = in.optional("write", false);
  o.append = in.optional("append", false);
  o.truncate = in.optional("truncate", false);
  o.create = in.optional("create", false);
  o.create_new = in.optional("createNew", false);
  return o;
});

const auto recursive = shell::optional_arg("recursive", false);

}  // namespace

shell::Plugin fs_module(std::shared_ptr<ResourceTable> resources) {
  auto table = shell::reads({}, [resources](shell::ArgReader&) -> ResourceTable& { return *resources; });
  return shell::make_plugin("fs", {
      task_command("exists", exists, path("path")),
      task_command("read_text_file", read_text_file, path("path")),
      task_command("write_text_file", write_bytes, path("path"), shell::arg<std::string>("data"), write_options),
      task_command("write_file", write_bytes, path("path"), base64_bytes("data"), write_options),
      task_command("mkdir", make_folder, path("path"), recursive),
      task_command("copy_file", copy_file, path("fromPath"), path("toPath")),
      task_command("remove", remove, path("path"), recursive),
      task_command("open", open, table, path("path"), open_options),
      task_command("write", write, table, shell::arg<std::uint64_t>("rid"), base64_bytes("data")),
  });
}

}  // namespace shell::modules
