#include "credentials_module.h"

#include "shell/core/args.h"

namespace shell::modules {

using shell::Outcome;

namespace {

// A secret's name: never empty.
std::string secret_name(shell::ArgReader& in) {
  auto name = in.required<std::string>("name");
  if (!in.error() && name.empty())
    in.read([&] { return std::optional<std::string>(shell::args_error(in.call().command, "name", "the name is empty")); });
  return name;
}

// The store's failures answer the call with their text.
template <class Fn>
auto guarded(Fn fn) {
  return [fn](auto&... values) -> Outcome {
    try {
      return fn(values...);
    } catch (const SecretStoreError& e) {
      return Outcome::failure(e.what());
    }
  };
}

}  // namespace

shell::Plugin credentials_module(std::shared_ptr<SecretStore> store) {
  using shell::task_command;
  auto secrets = shell::reads({}, [store](shell::ArgReader&) -> SecretStore& { return *store; });
  auto name = shell::reads({{"name", "string", false}}, secret_name);
  return shell::make_plugin("credentials", {
      task_command("read", guarded([](SecretStore& s, const std::string& key) {
                     auto v = s.read(key);
                     return Outcome::success(v ? Json(*v) : Json(nullptr));
                   }),
                   secrets, name),
      task_command("write", guarded([](SecretStore& s, const std::string& key, const std::string& secret) {
                     s.write(key, secret);
                     return Outcome::success();
                   }),
                   secrets, name, shell::arg<std::string>("secret")),
      task_command("delete", guarded([](SecretStore& s, const std::string& key) {
                     s.remove(key);
                     return Outcome::success();
                   }),
                   secrets, name),
  });
}

}  // namespace shell::modules
