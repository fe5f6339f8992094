#include "fs_info_module.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "atomic_file.h"
#include "path_logic.h"
#include "shell/core/args.h"

namespace shell::modules {

namespace fs = std::filesystem;
using shell::Outcome;

std::uint64_t total_size(const std::string& path) {
  std::error_code ec;
  auto st = fs::symlink_status(path, ec);
  if (ec) return 0;
  if (fs::is_regular_file(st)) return fs::file_size(path, ec);
  if (!fs::is_directory(st)) return 0;
  std::uint64_t sum = 0;
  for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code fec;
    if (it->is_regular_file(fec) && !it->is_symlink(fec)) sum += it->file_size(fec);
  }
  return sum;
}

Json path_metadata(const std::string& path, bool omit_size) {
  auto n = paths::split_name(path);
  std::error_code ec;
  bool exists = fs::exists(path, ec);
  bool dir = fs::is_directory(path, ec);
  return {{"size", omit_size || !exists ? 0 : total_size(path)},
          {"name", n.stem},
          {"fullName", n.full},
          {"extname", n.ext},
          {"isDir", dir},
          {"isExist", exists}};
}

std::string open_path(DesktopLauncher& launcher, const std::string& path, bool explorer, bool enter_dir) {
  std::error_code ec;
  if (!paths::is_absolute(path)) return "path must be absolute: " + path;
  if (!fs::exists(path, ec)) return "path does not exist: " + path;
  bool dir = fs::is_directory(path, ec);
  if (!explorer || (enter_dir && dir)) return launcher.open_uri(file_uri(path));
  if (launcher.show_item(file_uri(path)).empty()) return {};
  // Without a file manager service, open the folder that holds the path.
  return launcher.open_uri(file_uri(paths::dirname(paths::normalize(path))));
}

std::string gzip_file(const std::string& source, const std::string& target) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return "cannot read " + source + ": " + std::strerror(errno);
  return replace_file(target, [&](int fd) -> std::string {
    int own = ::dup(fd);
    gzFile gz = own < 0 ? nullptr : gzdopen(own, "wb");
    if (!gz) return "cannot start compression";
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
      if (gzwrite(gz, buf, static_cast<unsigned>(in.gcount())) <= 0) {
        gzclose(gz);
        return "compression failed";
      }
    }
    if (in.bad()) {
      gzclose(gz);
      return "cannot read " + source;
    }
    return gzclose(gz) == Z_OK ? "" : "compression failed";
  });
}

std::string gunzip_file(const std::string& source, const std::string& target) {
  {
    // zlib would pass a plain file through unchanged; that is no archive.
    std::ifstream probe(source, std::ios::binary);
    if (!probe) return "cannot read " + source + ": " + std::strerror(errno);
    unsigned char magic[2] = {0, 0};
    probe.read(reinterpret_cast<char*>(magic), 2);
    if (probe.gcount() != 2 || magic[0] != 0x1f || magic[1] != 0x8b) return source + " is not gzip data";
  }
  gzFile gz = gzopen(source.c_str(), "rb");
  if (!gz) return "cannot read " + source;
  auto e = replace_file(target, [&](int fd) -> std::string {
    char buf[1 << 16];
    for (;;) {
      int n = gzread(gz, buf, sizeof buf);
      if (n < 0) {
        int code = 0;
        return std::string("corrupt gzip data: ") + gzerror(gz, &code);
      }
      if (n == 0) return gzeof(gz) ? "" : "truncated gzip data";
      if (auto w = write_all(fd, std::string_view(buf, static_cast<std::size_t>(n))); !w.empty()) return w;
    }
  });
  gzclose(gz);
  return e;
}

namespace {

std::optional<std::string> path_arg(const shell::Invocation& call, std::string_view key, std::string& out) {
  if (auto e = shell::read_arg(call, key, out)) return e;
  return std::nullopt;
}

template <class Fn>
shell::Command path_command(const char* name, Fn fn) {
  return {name, shell::RunOn::Task, [fn](shell::Invocation& call) {
            std::string path;
            if (auto e = path_arg(call, "path", path)) return Outcome::failure(*e);
            return Outcome::success(fn(path));
          }};
}

// Reads the optional object argument `options` and its boolean member `key`.
std::optional<std::string> option(const shell::Invocation& call, const char* key, bool& out) {
  out = false;
  if (!call.args.is_object() || !call.args.contains("options") || call.args["options"].is_null()) return std::nullopt;
  const Json& o = call.args["options"];
  if (!o.is_object()) return shell::args_error(call.command, "options", shell::type_mismatch_detail(o, "a map"));
  if (!o.contains(key) || o[key].is_null()) return std::nullopt;
  if (!o[key].is_boolean())
    return shell::args_error(call.command, "options", shell::type_mismatch_detail(o[key], "a boolean"));
  out = o[key].get<bool>();
  return std::nullopt;
}

template <class Fn>
shell::Command two_path_command(const char* name, const char* a, const char* b, Fn fn) {
  return {name, shell::RunOn::Task, [a, b, fn](shell::Invocation& call) {
            std::string from, to;
            if (auto e = path_arg(call, a, from)) return Outcome::failure(*e);
            if (auto e = path_arg(call, b, to)) return Outcome::failure(*e);
            return fn(from, to);
          }};
}

}  // namespace

shell::Plugin fs_info_module(std::shared_ptr<DesktopLauncher> launcher) {
  std::vector<shell::Command> commands = {
      {"metadata", shell::RunOn::Task,
       [](shell::Invocation& call) {
         std::string path;
         bool omit = false;
         if (auto e = path_arg(call, "path", path)) return Outcome::failure(*e);
         if (auto e = option(call, "omitSize", omit)) return Outcome::failure(*e);
         return Outcome::success(path_metadata(path, omit));
       }},
      path_command("full_name", [](const std::string& p) { return paths::split_name(p).full; }),
      path_command("name", [](const std::string& p) { return paths::split_name(p).stem; }),
      path_command("extname", [](const std::string& p) { return paths::split_name(p).ext; }),
      path_command("exists", [](const std::string& p) { std::error_code ec; return fs::exists(p, ec); }),
      path_command("is_dir", [](const std::string& p) { std::error_code ec; return fs::is_directory(p, ec); }),
      path_command("is_file", [](const std::string& p) { std::error_code ec; return fs::is_regular_file(p, ec); }),
      path_command("size", [](const std::string& p) { return total_size(p); }),
      // The desktop has no per-type icon we may render off the main thread;
      // pages on Linux do not ask for one, so the answer is an empty image.
      {"icon", shell::RunOn::Task,
       [](shell::Invocation& call) {
         std::string path;
         double size = 0;
         if (auto e = path_arg(call, "path", path)) return Outcome::failure(*e);
         if (auto e = shell::read_arg(call, "size", size)) return Outcome::failure(*e);
         return Outcome::success("");
       }},
      {"open_path", shell::RunOn::Task,
       [launcher](shell::Invocation& call) {
         std::string path;
         bool explorer = false, enter_dir = false;
         if (auto e = path_arg(call, "path", path)) return Outcome::failure(*e);
         if (auto e = option(call, "explorer", explorer)) return Outcome::failure(*e);
         if (auto e = option(call, "enterDir", enter_dir)) return Outcome::failure(*e);
         auto e = open_path(*launcher, path, explorer, enter_dir);
         return e.empty() ? Outcome::success() : Outcome::failure(e);
       }},
      two_path_command("transfer", "from", "to",
                       [](const std::string& from, const std::string& to) {
                         std::uint64_t copied = 0;
                         auto e = copy_file_replacing(from, to, &copied);
                         return e.empty() ? Outcome::success(copied) : Outcome::failure(e);
                       }),
      two_path_command("compress", "source", "target",
                       [](const std::string& s, const std::string& t) {
                         auto e = gzip_file(s, t);
                         return e.empty() ? Outcome::success() : Outcome::failure(e);
                       }),
      two_path_command("decompress", "source", "target",
                       [](const std::string& s, const std::string& t) {
                         auto e = gunzip_file(s, t);
                         return e.empty() ? Outcome::success() : Outcome::failure(e);
                       }),
  };
  return shell::make_plugin("fs-info", std::move(commands));
}

}  // namespace shell::modules
