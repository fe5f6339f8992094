#include "resources_module.h"

#include "shell/core/args.h"

namespace shell::modules {

shell::Plugin resources_module(std::shared_ptr<ResourceTable> table) {
  std::vector<shell::Command> commands = {
      {"close", shell::RunOn::Task,
       [table](shell::Invocation& call) {
         std::uint64_t rid = 0;
         if (auto e = shell::read_arg(call, "rid", rid)) return shell::Outcome::failure(*e);
         if (!table->close(rid))
           return shell::Outcome::failure("no resource with id " + std::to_string(rid));
         return shell::Outcome::success();
       }},
  };
  return shell::make_plugin("resources", std::move(commands));
}

}  // namespace shell::modules
