#include "app_info_module.h"

#include "shell/core/args.h"

namespace shell::modules {

shell::Plugin app_info_module(AppFacts facts) {
  auto fact = [](std::string value) {
    return shell::answering("string", shell::takes([value](shell::Invocation&) { return shell::Outcome::success(value); }));
  };
  std::vector<shell::Command> commands = {
      {"name", shell::RunOn::Task, fact(facts.name)},
      {"version", shell::RunOn::Task, fact(facts.version)},
      {"shell_version", shell::RunOn::Task, fact(facts.shell_version)},
  };
  return shell::make_plugin("app", std::move(commands));
}

}  // namespace shell::modules
