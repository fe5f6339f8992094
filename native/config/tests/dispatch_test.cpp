// The admission rule wired into the shell's dispatcher: a refused call never
// reaches its plugin, and the caller sees a text naming the command.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/access.h"
#include "shell/scope/checks.h"
#include "shell/core/dispatch.h"
#include "shell/core/testing/test_app.h"

namespace config {
namespace {

class CapturedReply : public shell::Reply {
 public:
  bool ok = false;
  std::string error;
  shell::Json value;

 protected:
  void deliver(bool o, const shell::Json& v, const std::string& e) override {
    ok = o;
    value = v;
    error = e;
  }
};

struct Recorder {
  std::vector<shell::Invocation> calls;
  shell::Plugin plugin(std::string id) {
    return {std::move(id), [this](shell::Invocation& call) {
              calls.push_back(call);
              call.reply->resolve(true);
              return true;
            }, {}};
  }
};

class DispatchAdmission : public ::testing::Test {
 protected:
  shell::testing::TestApp app{1};
  Recorder plugins, modules;
  shell::Dispatcher dispatcher{app, admission_rule(std::make_shared<AccessTable>(access_table())),
                               {plugins.plugin("mor-clipboard")},
                               {modules.plugin("window"), modules.plugin("http")}};

  std::shared_ptr<CapturedReply> call(std::string_view key, bool local = true, std::string window = "main") {
    auto reply = std::make_shared<CapturedReply>();
    dispatcher.dispatch(key, shell::Json::object(), window, window,
                        shell::CallOrigin{local, local ? "tervox://localhost/" : "https://example.com/"},
                        reply);
    return reply;
  }
};

TEST_F(DispatchAdmission, AdmittedCallsReachTheirPluginFromEveryWindow) {
  for (const char* window : {"main", "preference", "agent"}) EXPECT_TRUE(call("plugin:mor-clipboard|read_text", true, window)->ok);
  ASSERT_EQ(plugins.calls.size(), 3u);
  EXPECT_EQ(plugins.calls[0].command, "read_text");
}

TEST_F(DispatchAdmission, RefusedCallsNeverReachTheirPlugin) {
  struct Case {
    const char* key;
    bool local;
  } cases[] = {
      {"plugin:mor-clipboard|read_text", false},
      {"plugin:mor-clipboard|READ_TEXT", true},
      {"plugin:window|internal_toggle_maximize", true},
      {"plugin:window|show", true},
      {"plugin:window|set_skip_taskbar", true},
  };
  for (const Case& c : cases) {
    auto reply = call(c.key, c.local);
    EXPECT_FALSE(reply->ok) << c.key;
    EXPECT_NE(reply->error.find(c.key), std::string::npos) << reply->error;
  }
  EXPECT_TRUE(plugins.calls.empty());
  EXPECT_TRUE(modules.calls.empty());
}

TEST_F(DispatchAdmission, ScopesTravelWithTheCall) {
  EXPECT_TRUE(call("plugin:http|fetch")->ok);
  ASSERT_EQ(modules.calls.size(), 1u);
  EXPECT_TRUE(shell::scope::http_url_allowed(modules.calls[0].scopes, "http://127.0.0.1:8080/webhook/v2"));
}

TEST_F(DispatchAdmission, AdmittedKeyWithoutAModuleFails) {
  auto reply = call("plugin:deep-link|get_current");
  EXPECT_FALSE(reply->ok);
  EXPECT_NE(reply->error.find("get_current"), std::string::npos);
}

}  // namespace
}  // namespace config
