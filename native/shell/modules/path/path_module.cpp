#include "path_module.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "path_logic.h"
#include "shell/core/args.h"

namespace shell::modules {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : "";
}

std::string home() {
  std::string h = env("HOME");
  return h.empty() ? "/" : h;
}

// An XDG base folder: the variable when it holds an absolute path, else the fallback.
std::string xdg(const char* var, const char* under_home) {
  std::string v = env(var);
  if (paths::is_absolute(v)) return v;
  return paths::join({home(), under_home});
}

// An XDG user folder (DOWNLOAD, DOCUMENTS, …) from user-dirs.dirs, else $HOME/<fallback>.
std::string user_dir(const char* key, const char* fallback) {
  std::ifstream in(paths::join({xdg("XDG_CONFIG_HOME", ".config"), "user-dirs.dirs"}));
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    auto dirs = paths::parse_user_dirs(text.str(), home());
    if (auto it = dirs.find(key); it != dirs.end()) return it->second;
  }
  return paths::join({home(), fallback});
}

}  // namespace

KnownFolder known_folder(const PathFolders& f, const std::string& directory) {
  using Fn = std::function<std::string()>;
  const std::map<std::string, Fn> table = {
      {"appData", [&] { return f.app.data.string(); }},
      {"appLocalData", [&] { return f.app.data.string(); }},
      {"appConfig", [&] { return f.app.config.string(); }},
      {"appCache", [&] { return f.app.cache.string(); }},
      {"appLog", [&] { return f.app.logs.string(); }},
      {"resource", [&] { return f.resource_dir.string(); }},
      {"home", [] { return home(); }},
      {"cache", [] { return xdg("XDG_CACHE_HOME", ".cache"); }},
      {"config", [] { return xdg("XDG_CONFIG_HOME", ".config"); }},
      {"data", [] { return xdg("XDG_DATA_HOME", ".local/share"); }},
      {"localData", [] { return xdg("XDG_DATA_HOME", ".local/share"); }},
      {"executable", [] { return xdg("XDG_BIN_HOME", ".local/bin"); }},
      {"font", [] { return paths::join({xdg("XDG_DATA_HOME", ".local/share"), "fonts"}); }},
      {"runtime", [] { return paths::is_absolute(env("XDG_RUNTIME_DIR")) ? env("XDG_RUNTIME_DIR") : ""; }},
      {"temp", [] { return paths::is_absolute(env("TMPDIR")) ? env("TMPDIR") : "/tmp"; }},
      {"audio", [] { return user_dir("MUSIC", "Music"); }},
      {"desktop", [] { return user_dir("DESKTOP", "Desktop"); }},
      {"document", [] { return user_dir("DOCUMENTS", "Documents"); }},
      {"download", [] { return user_dir("DOWNLOAD", "Downloads"); }},
      {"picture", [] { return user_dir("PICTURES", "Pictures"); }},
      {"public", [] { return user_dir("PUBLICSHARE", "Public"); }},
      {"template", [] { return user_dir("TEMPLATES", "Templates"); }},
      {"video", [] { return user_dir("VIDEOS", "Videos"); }},
  };
  auto it = table.find(directory);
  if (it == table.end()) return {std::nullopt, "unknown directory: " + directory};
  std::string path = it->second();
  if (path.empty()) return {std::nullopt, "the " + directory + " folder is not known on this system"};
  return {paths::normalize(path), {}};
}

shell::Plugin path_module(PathFolders folders) {
  auto f = std::make_shared<const PathFolders>(std::move(folders));
  using shell::Outcome;
  auto with_path = [](std::function<Json(const std::string&)> fn) {
    return [fn](shell::Invocation& call) {
      std::string path;
      if (auto e = shell::read_arg(call, "path", path)) return Outcome::failure(*e);
      return Outcome::success(fn(path));
    };
  };
  auto with_paths = [](std::function<Json(const std::vector<std::string>&)> fn) {
    return [fn](shell::Invocation& call) {
      std::vector<std::string> parts;
      if (auto e = shell::read_arg(call, "paths", parts)) return Outcome::failure(*e);
      return Outcome::success(fn(parts));
    };
  };
  std::vector<shell::Command> commands = {
      {"resolve_directory", shell::RunOn::Task,
       [f](shell::Invocation& call) {
         std::string directory;
         std::optional<std::string> sub;
         if (auto e = shell::read_arg(call, "directory", directory)) return Outcome::failure(*e);
         if (auto e = shell::read_optional_arg(call, "path", sub)) return Outcome::failure(*e);
         auto folder = known_folder(*f, directory);
         if (!folder.path) return Outcome::failure(folder.error);
         if (!sub || sub->empty()) return Outcome::success(*folder.path);
         // A sub-path may not climb out of the folder it is resolved in.
         if (paths::is_absolute(*sub)) return Outcome::failure("path must be relative: " + *sub);
         std::string joined = paths::join({*folder.path, *sub});
         if (joined != *folder.path && joined.rfind(*folder.path + "/", 0) != 0 && *folder.path != "/")
           return Outcome::failure("path leaves the " + directory + " folder: " + *sub);
         return Outcome::success(joined);
       }},
      {"join", shell::RunOn::Task, with_paths([](const auto& p) { return paths::join(p); })},
      {"resolve", shell::RunOn::Task,
       with_paths([](const auto& p) {
         std::error_code ec;
         auto cwd = std::filesystem::current_path(ec);
         return paths::resolve(ec ? "/" : cwd.string(), p);
       })},
      {"normalize", shell::RunOn::Task, with_path([](const auto& p) { return paths::normalize(p); })},
      {"dirname", shell::RunOn::Task, with_path([](const auto& p) { return paths::dirname(p); })},
      {"extname", shell::RunOn::Task, with_path([](const auto& p) { return paths::split_name(p).ext; })},
      {"is_absolute", shell::RunOn::Task, with_path([](const auto& p) { return paths::is_absolute(p); })},
      {"basename", shell::RunOn::Task,
       [](shell::Invocation& call) {
         std::string path;
         std::optional<std::string> ext;
         if (auto e = shell::read_arg(call, "path", path)) return Outcome::failure(*e);
         if (auto e = shell::read_optional_arg(call, "ext", ext)) return Outcome::failure(*e);
         return Outcome::success(paths::basename(path, ext.value_or("")));
       }},
  };
  return shell::make_plugin("path", std::move(commands));
}

}  // namespace shell::modules
