#include "autostart_module.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "desktop_entry.h"
#include "shell/core/args.h"

namespace shell::modules {

namespace fs = std::filesystem;

namespace {

std::string running_program() {
  std::error_code ec;
  auto p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

}  // namespace

shell::Plugin autostart_module(std::string app_id, std::string app_name, std::vector<std::string> args,
                               std::string program) {
  auto entry_path = [app_id] { return fs::path(autostart_folder()) / (app_id + ".desktop"); };
  return make_plugin(
      "autostart",
      {
          {"enable", RunOn::Task,
           takes([=](Invocation&) {
             std::string exe = program.empty() ? running_program() : program;
             if (exe.empty()) return Outcome::failure("cannot find the running program");
             fs::path path = entry_path();
             std::error_code ec;
             fs::create_directories(path.parent_path(), ec);
             if (ec) return Outcome::failure("cannot create " + path.parent_path().string() + ": " + ec.message());
             // Written beside and renamed, so a session start never reads half an entry.
             fs::path tmp = path;
             tmp += ".tmp-" + std::to_string(::getpid());
             {
               std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
               out << autostart_entry(app_name, exe, args);
               if (!out.flush()) {
                 fs::remove(tmp, ec);
                 return Outcome::failure("cannot write " + path.string());
               }
             }
             fs::rename(tmp, path, ec);
             if (ec) {
               fs::remove(tmp, ec);
               return Outcome::failure("cannot write " + path.string() + ": " + ec.message());
             }
             return Outcome::success();
           })},
          {"disable", RunOn::Task,
           takes([=](Invocation&) {
             std::error_code ec;
             fs::remove(entry_path(), ec);
             if (ec) return Outcome::failure("cannot remove " + entry_path().string() + ": " + ec.message());
             return Outcome::success();
           })},
          {"is_enabled", RunOn::Task,
           takes([=](Invocation&) {
             std::error_code ec;
             return Outcome::success(fs::is_regular_file(entry_path(), ec));
           })},
      });
}

}  // namespace shell::modules
