#include "resources_module.h"

#include "shell/core/args.h"

namespace shell::modules {

shell::Plugin resources_module(std::shared_ptr<ResourceTable> table) {
  std::vector<shell::Command> commands = {
      shell::task_command(
          "close",
          [table](std::uint64_t rid) {
            if (!table->close(rid)) return shell::Outcome::failure("no resource with id " + std::to_string(rid));
            return shell::Outcome::success();
          },
          shell::arg<std::uint64_t>("rid")),
  };
  return shell::make_plugin("resources", std::move(commands));
}

}  // namespace shell::modules
