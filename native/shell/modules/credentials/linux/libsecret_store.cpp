#include <libsecret/secret.h>

#include "secret_store.h"

namespace shell::modules {

namespace {

class LibsecretStore : public SecretStore {
 public:
  LibsecretStore(const std::string& application_id, std::string label_prefix)
      : schema_name_(application_id + ".Credential"), label_prefix_(std::move(label_prefix)) {
    schema_.name = schema_name_.c_str();
    schema_.flags = SECRET_SCHEMA_NONE;
    schema_.attributes[0] = {"name", SECRET_SCHEMA_ATTRIBUTE_STRING};
    schema_.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
  }

  std::optional<std::string> read(const std::string& name) override {
    GError* err = nullptr;
    gchar* value = secret_password_lookup_sync(&schema_, nullptr, &err, "name", name.c_str(), nullptr);
    check(err);
    if (!value) return std::nullopt;
    std::string s = value;
    secret_password_free(value);
    return s;
  }

  void write(const std::string& name, const std::string& secret) override {
    GError* err = nullptr;
    std::string label = label_prefix_ + ": " + name;
    secret_password_store_sync(&schema_, SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &err,
                               "name", name.c_str(), nullptr);
    check(err);
  }

  void remove(const std::string& name) override {
    GError* err = nullptr;
    secret_password_clear_sync(&schema_, nullptr, &err, "name", name.c_str(), nullptr);
    check(err);
  }

 private:
  static void check(GError* err) {
    if (!err) return;
    std::string msg = err->message ? err->message : "unknown error";
    g_error_free(err);
    throw SecretStoreError("the secret service is not available: " + msg);
  }

  std::string schema_name_, label_prefix_;
  SecretSchema schema_{};
};

}  // namespace

std::shared_ptr<SecretStore> secret_service_store(const std::string& application_id,
                                                  const std::string& label_prefix) {
  return std::make_shared<LibsecretStore>(application_id, label_prefix);
}

}  // namespace shell::modules
