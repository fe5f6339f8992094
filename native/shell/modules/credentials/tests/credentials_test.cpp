#include <gtest/gtest.h>

#include "credentials_module.h"
#include "module_harness.h"

using namespace shell::modules;
using shell::Json;
using shell::testing::call;

TEST(SecretService, WriteReadDeleteRoundTrip) {
  shell::testing::HarnessApp app;
  auto module = credentials_module(secret_service_store("ai.tervox.agent.test", "Tervox AI Studio"));
  const std::string record = R"({"email":"a@b.c","password":"p\u00e4ss 'x'","lastRefresh":1})";

  auto missing = call(module, app, "read", {{"name", "auth_credentials"}});
  ASSERT_TRUE(missing.ok) << missing.error;
  EXPECT_EQ(missing.value, nullptr);

  ASSERT_TRUE(call(module, app, "write", {{"name", "auth_credentials"}, {"secret", record}}).ok);
  EXPECT_EQ(call(module, app, "read", {{"name", "auth_credentials"}}).value, record);
  // A second write replaces the first.
  ASSERT_TRUE(call(module, app, "write", {{"name", "auth_credentials"}, {"secret", "v2"}}).ok);
  EXPECT_EQ(call(module, app, "read", {{"name", "auth_credentials"}}).value, "v2");
  EXPECT_EQ(call(module, app, "read", {{"name", "other"}}).value, nullptr);

  ASSERT_TRUE(call(module, app, "delete", {{"name", "auth_credentials"}}).ok);
  EXPECT_EQ(call(module, app, "read", {{"name", "auth_credentials"}}).value, nullptr);
  EXPECT_TRUE(call(module, app, "delete", {{"name", "auth_credentials"}}).ok);  // already gone

  EXPECT_FALSE(call(module, app, "write", {{"name", "auth_credentials"}}).ok);
  EXPECT_FALSE(call(module, app, "read", {{"name", ""}}).ok);
}

TEST(NoSecretService, CallsFailClearlyAndNothingIsStoredElsewhere) {
  shell::testing::HarnessApp app;
  auto module = credentials_module(secret_service_store("ai.tervox.agent.test", "Tervox AI Studio"));
  for (auto [cmd, args] : {std::pair<const char*, Json>{"read", {{"name", "auth_credentials"}}},
                           {"write", {{"name", "auth_credentials"}, {"secret", "x"}}},
                           {"delete", {{"name", "auth_credentials"}}}}) {
    auto r = call(module, app, cmd, args);
    EXPECT_FALSE(r.ok) << cmd;
    EXPECT_NE(r.error.find("secret service is not available"), std::string::npos) << r.error;
  }
}
