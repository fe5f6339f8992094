#include "shell/core/app_dirs.h"

#include <unistd.h>

#include <cstdlib>

namespace shell {

static std::filesystem::path env_dir(const char* name, const char* fallback_under_home) {
  const char* v = std::getenv(name);
  if (v && *v && v[0] == '/') return v;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / fallback_under_home;
}

AppDirs app_dirs(const std::string& identifier) {
  AppDirs d;
  d.data = env_dir("XDG_DATA_HOME", ".local/share") / identifier;
  d.cache = env_dir("XDG_CACHE_HOME", ".cache") / identifier;
  d.config = env_dir("XDG_CONFIG_HOME", ".config") / identifier;
  d.logs = d.data / "logs";
  const char* rt = std::getenv("XDG_RUNTIME_DIR");
  if (rt && *rt && rt[0] == '/')
    d.runtime = std::filesystem::path(rt) / identifier;
  else
    d.runtime = std::filesystem::path("/tmp") / (identifier + "-" + std::to_string(getuid()));
  return d;
}

std::filesystem::path executable_dir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace shell
