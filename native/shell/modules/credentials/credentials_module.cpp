#include "credentials_module.h"

#include "shell/core/args.h"

namespace shell::modules {

using shell::Outcome;

namespace {

template <class Fn>
shell::Command secret_command(const char* name, Fn fn) {
  return {name, shell::RunOn::Task, [fn](shell::Invocation& call) {
            std::string key;
            if (auto e = shell::read_arg(call, "name", key)) return Outcome::failure(*e);
            if (key.empty()) return Outcome::failure(shell::args_error(call.command, "name", "the name is empty"));
            try {
              return fn(call, key);
            } catch (const SecretStoreError& e) {
              return Outcome::failure(e.what());
            }
          }};
}

}  // namespace

shell::Plugin credentials_module(std::shared_ptr<SecretStore> store) {
  std::vector<shell::Command> commands = {
      secret_command("read",
                     [store](shell::Invocation&, const std::string& name) {
                       auto v = store->read(name);
                       return Outcome::success(v ? Json(*v) : Json(nullptr));
                     }),
      secret_command("write",
                     [store](shell::Invocation& call, const std::string& name) {
                       std::string secret;
                       if (auto e = shell::read_arg(call, "secret", secret)) return Outcome::failure(*e);
                       store->write(name, secret);
                       return Outcome::success();
                     }),
      secret_command("delete",
                     [store](shell::Invocation&, const std::string& name) {
                       store->remove(name);
                       return Outcome::success();
                     }),
  };
  return shell::make_plugin("credentials", std::move(commands));
}

}  // namespace shell::modules
