#include "os_module.h"

#include <sys/utsname.h>

#include <cstdlib>

#include "shell/core/args.h"

namespace shell::modules {

std::optional<std::string> bcp47_locale(const std::string& posix) {
  std::string name = posix.substr(0, posix.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
  for (auto& c : name)
    if (c == '_') c = '-';
  return name;
}

std::string locale_from_environment() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return {};
}

shell::Plugin os_module() {
  struct utsname u {};
  ::uname(&u);
  std::string arch = u.machine, release = u.release;
  auto fact = [](Json value) {
    return shell::takes([value](shell::Invocation&) { return shell::Outcome::success(value); });
  };
  std::vector<shell::Command> commands = {
      {"arch", shell::RunOn::Task, fact(arch)},
      {"exe_extension", shell::RunOn::Task, fact("")},
      {"family", shell::RunOn::Task, fact("unix")},
      {"os_type", shell::RunOn::Task, fact("linux")},
      {"platform", shell::RunOn::Task, fact("linux")},
      {"version", shell::RunOn::Task, fact(release)},
      {"locale", shell::RunOn::Task,
       shell::takes([](shell::Invocation&) {
         auto tag = bcp47_locale(locale_from_environment());
         return shell::Outcome::success(tag ? Json(*tag) : Json(nullptr));
       })},
  };
  return shell::make_plugin("os", std::move(commands));
}

}  // namespace shell::modules
