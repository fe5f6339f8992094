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

namespace {

using shell::Outcome;

Outcome resolve_directory(const PathFolders& f, const std::string& directory, const std::optional<std::string>& sub) {
  auto folder = known_folder(f, directory);
  if (!folder.path) return Outcome::failure(folder.error);
  if (!sub || sub->empty()) return Outcome::success(*folder.path);
  // A sub-path may not climb out of the folder it is resolved in.
  if (paths::is_absolute(*sub)) return Outcome::failure("path must be relative: " + *sub);
  std::string joined = paths::join({*folder.path, *sub});
  if (joined != *folder.path && joined.rfind(*folder.path + "/", 0) != 0 && *folder.path != "/")
    return Outcome::failure("path leaves the " + directory + " folder: " + *sub);
  return Outcome::success(joined);
}

Outcome resolve(const std::vector<std::string>& parts) {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  return Outcome::success(paths::resolve(ec ? "/" : cwd.string(), parts));
}

// A body that answers a pure function of its one argument.
template <class F>
auto answering(F fn) {
  return [fn](const auto& value) { return Outcome::success(fn(value)); };
}

}  // namespace

shell::Plugin path_module(PathFolders folders) {
  using shell::arg;
  using shell::optional_arg;
  using shell::task_command;
  using Paths = std::vector<std::string>;
  auto f = std::make_shared<const PathFolders>(std::move(folders));
  auto folders_of = [f](shell::ArgReader&) -> const PathFolders& { return *f; };
  return shell::make_plugin("path", {
      task_command("resolve_directory", resolve_directory, shell::reads({}, folders_of), arg<std::string>("directory"),
                   optional_arg<std::string>("path")),
      task_command("join", answering([](const Paths& p) { return paths::join(p); }), arg<Paths>("paths")),
      task_command("resolve", resolve, arg<Paths>("paths")),
      task_command("normalize", answering([](const std::string& p) { return paths::normalize(p); }), arg<std::string>("path")),
      task_command("dirname", answering([](const std::string& p) { return paths::dirname(p); }), arg<std::string>("path")),
      task_command("extname", answering([](const std::string& p) { return paths::split_name(p).ext; }),
                   arg<std::string>("path")),
      task_command("is_absolute", answering([](const std::string& p) { return paths::is_absolute(p); }),
                   arg<std::string>("path")),
      task_command("basename",
                   [](const std::string& path, const std::optional<std::string>& ext) {
                     return Outcome::success(paths::basename(path, ext.value_or("")));
                   },
                   arg<std::string>("path"), optional_arg<std::string>("ext")),
  });
}

}  // namespace shell::modules
