#pragma once
// Calls a module's commands the way the dispatcher does, for the modules'
// tests: a real worker pool, an argument object, scopes, and a wait for the
// one answer.
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/core/plugin.h"
#include "shell/core/testing/test_app.h"

namespace shell::testing {

// The modules' tests call from no main thread of their own.
class HarnessApp : public TestApp {
 public:
  HarnessApp() : TestApp(4) { main_thread = false; }
};

// Runs one command and waits for its answer. An unknown command name gives
// the failure "unknown command".
inline shell::Outcome call(shell::Plugin& plugin, HarnessApp& app, const std::string& command,
                           Json args = Json::object(), shell::CallScopes scopes = {}) {
  auto reply = std::make_shared<PromiseReply>();
  auto answer = reply->future();
  auto inv = invocation(plugin, app, command, std::move(args), std::move(scopes), reply);
  if (!plugin.invoke(inv)) return shell::Outcome::failure("unknown command");
  return answer.get();
}

}  // namespace shell::testing
