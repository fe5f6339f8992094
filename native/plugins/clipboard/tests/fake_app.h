#pragma once
// The clipboard tests' application and a call helper that waits for the reply.
#include <string>

#include "shell/core/plugin.h"
#include "shell/core/testing/test_app.h"

namespace clipboard_test {

// The clipboard's windows and four workers.
class FakeApp : public shell::testing::TestApp {
 public:
  FakeApp() : TestApp(4) { labels = {"main", "preference", "agent"}; }
};

struct CallResult {
  bool handled = false;
  bool ok = false;
  shell::Json value;
  std::string error;
};

// Invokes `command` of `plugin` as the shell would and waits for its reply.
CallResult call(shell::Plugin& plugin, shell::App& app, const std::string& command,
                shell::Json args = shell::Json::object());

}  // namespace clipboard_test
