#include "fs_info_module.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "file_ops.h"
#include "path_logic.h"
#include "shell/core/args.h"

namespace shell::modules {

namespace fs = std::filesystem;
using shell::Outcome;
using shell::task_command;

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

Json path_metadata(const std::string& given, const std::string& path, bool omit_size) {
  auto n = paths::split_name(given);
  std::error_code ec;
  bool exists = path_exists(path);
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
  if (!path_exists(path)) return "path does not exist: " + path;
  bool dir = fs::is_directory(path, ec);
  if (!explorer || (enter_dir && dir)) return launcher.open_uri(file_uri(path));
  if (launcher.show_item(file_uri(path)).empty()) return {};
  // Without a file manager service, open the folder that holds the path.
  return launcher.open_uri(file_uri(paths::dirname(paths::normalize(path))));
}

std::string gzip_file(const std::string& source, const std::string& target) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return "cannot read " + source + ": " + std::strerror(errno);
  return write_whole_file(target, [&](int fd) -> std::string {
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
  auto e = write_whole_file(target, [&](int fd) -> std::string {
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

// ---- the command bodies, on typed arguments ---------------------------------

struct OpenOptions {
  bool explorer = false;
  bool enter_dir = false;
};

// A path argument as the page gave it, and as the scope admitted it.
struct CheckedPath {
  std::string given;
  std::string path;
};

Outcome metadata(const CheckedPath& p, bool omit_size) {
  return Outcome::success(path_metadata(p.given, p.path, omit_size));
}
Outcome full_name(const CheckedPath& p) { return Outcome::success(paths::split_name(p.given).full); }
Outcome name(const CheckedPath& p) { return Outcome::success(paths::split_name(p.given).stem); }
Outcome extname(const CheckedPath& p) { return Outcome::success(paths::split_name(p.given).ext); }
Outcome exists(const std::string& path) { return Outcome::success(path_exists(path)); }
Outcome is_dir(const std::string& path) {
  std::error_code ec;
  return Outcome::success(fs::is_directory(path, ec));
}
Outcome is_file(const std::string& path) {
  std::error_code ec;
  return Outcome::success(fs::is_regular_file(path, ec));
}
Outcome size(const std::string& path) { return Outcome::success(total_size(path)); }
// The desktop has no per-type icon we may render off the main thread; pages
// on Linux do not ask for one, so the answer is an empty image.
Outcome icon(const std::string&, double) { return Outcome::success(""); }
Outcome open(DesktopLauncher& launcher, const std::string& path, OpenOptions o) {
  return Outcome::from_error(open_path(launcher, path, o.explorer, o.enter_dir));
}
Outcome transfer(const std::string& from, const std::string& to) {
  std::uint64_t copied = 0;
  auto e = copy_file_replacing(from, to, &copied);
  return e.empty() ? Outcome::success(copied) : Outcome::failure(e);
}
Outcome compress(const std::string& source, const std::string& target) {
  return Outcome::from_error(gzip_file(source, target));
}
Outcome decompress(const std::string& source, const std::string& target) {
  return Outcome::from_error(gunzip_file(source, target));
}

// ---- argument readers ---------------------------------------------------------

// Every path passes the file-system scope. File facts and operations use
// the normalized path; names are taken from the path as it was given, so
// that one ending in ".." keeps that last component.
auto checked_path(std::shared_ptr<const shell::CallScopes> scope, std::string_view key) {
  return [scope, key](shell::ArgReader& in) {
    CheckedPath out;
    in.read([&] { return read_path_arg(in.call(), *scope, key, out.path); });
    if (!in.error()) out.given = in.call().args[std::string(key)].get<std::string>();
    return out;
  };
}

// Reads boolean member `key` of the optional map argument `options`.
bool option(shell::ArgReader& in, const char* key) {
  bool out = false;
  in.read([&]() -> std::optional<std::string> {
    const Json& args = in.call().args;
    if (!args.contains("options") || args["options"].is_null()) return std::nullopt;
    const Json& o = args["options"];
    const std::string& command = in.call().command;
    if (!o.is_object()) return shell::args_error(command, "options", shell::type_mismatch_detail(o, "a map"));
    if (!o.contains(key) || o[key].is_null()) return std::nullopt;
    if (!o[key].is_boolean())
      return shell::args_error(command, "options", shell::type_mismatch_detail(o[key], "a boolean"));
    out = o[key].get<bool>();
    return std::nullopt;
  });
  return out;
}

}  // namespace

shell::Plugin fs_info_module(shell::CallScopes file_scope, std::shared_ptr<DesktopLauncher> launcher) {
  auto scope = std::make_shared<const shell::CallScopes>(std::move(file_scope));
  auto checked = [scope](std::string_view key) { return shell::reads({{std::string(key), "string"}}, checked_path(scope, key)); };
  auto path = [scope](std::string_view key) {
    return shell::reads({{std::string(key), "string"}},
                        [read = checked_path(scope, key)](shell::ArgReader& in) { return read(in).path; });
  };
  const std::vector<shell::ArgDecl> options = {{"options", "object", true}};
  auto omit_size = shell::reads(options, [](shell::ArgReader& in) { return option(in, "omitSize"); });
  auto open_options = shell::reads(options, [](shell::ArgReader& in) {
    return OpenOptions{option(in, "explorer"), option(in, "enterDir")};
  });
  auto desktop = shell::reads({}, [launcher](shell::ArgReader&) -> DesktopLauncher& { return *launcher; });
  return shell::make_plugin("fs-info", {
      task_command("metadata", metadata, checked("path"), omit_size),
      task_command("full_name", full_name, checked("path")),
      task_command("name", name, checked("path")),
      task_command("extname", extname, checked("path")),
      task_command("exists", exists, path("path")),
      task_command("is_dir", is_dir, path("path")),
      task_command("is_file", is_file, path("path")),
      task_command("size", size, path("path")),
      task_command("icon", icon, path("path"), shell::arg<double>("size")),
      task_command("open_path", open, desktop, path("path"), open_options),
      task_command("transfer", transfer, path("from"), path("to")),
      task_command("compress", compress, path("source"), path("target")),
      task_command("decompress", decompress, path("source"), path("target")),
  });
}

}  // namespace shell::modules
