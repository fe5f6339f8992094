#pragma once
// "credentials": read, write and delete one named secret (the re-login
// record) in the operating system's protected store.
#include <memory>

#include "secret_store.h"
#include "shell/core/plugin.h"

namespace shell::modules {

shell::Plugin credentials_module(std::shared_ptr<SecretStore> store);

}  // namespace shell::modules
