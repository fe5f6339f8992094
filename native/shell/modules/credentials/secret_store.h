#pragma once
// The operating system's protected per-user store of named secrets.
#include <memory>
#include <optional>
#include <string>

namespace shell::modules {

struct SecretStoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // nullopt when no secret has that name. All three throw SecretStoreError
  // when the store cannot be reached; there is no plain-text fallback.
  virtual std::optional<std::string> read(const std::string& name) = 0;
  virtual void write(const std::string& name, const std::string& secret) = 0;
  virtual void remove(const std::string& name) = 0;
};

// The freedesktop Secret Service (GNOME Keyring, KWallet) through libsecret.
// Secrets are kept under the schema "<application id>.Credential".
std::shared_ptr<SecretStore> secret_service_store(const std::string& application_id,
                                                  const std::string& label_prefix);

}  // namespace shell::modules
