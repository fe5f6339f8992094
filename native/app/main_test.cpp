// The end-to-end test program: the release program plus a control socket
// ($TERVOX_TEST_CONTROL), an injectable context failure and a narrower asset
// scope ($TERVOX_TEST_ASSET_SCOPE, one pattern) for the scope's own tests.
#include <X11/Xlib.h>

#include <cstdlib>
#include <stdexcept>

#include "app/context.h"
#include "app/run.h"
#include "plugins/clipboard/clipboard_plugin.h"
#include "shell/gtk/test_control.h"

int main() {
  XInitThreads();
  clipboard::enable_stage_stamps();
  tervox::RunHooks hooks;
  hooks.build_context = [] {
    if (std::getenv("TERVOX_TEST_FAIL_CONTEXT")) throw std::runtime_error("context build failed on request");
    auto context = tervox::build_context();
    if (const char* pattern = std::getenv("TERVOX_TEST_ASSET_SCOPE")) context.asset_scope.allow = {pattern};
    return context;
  };
  if (const char* sock = std::getenv("TERVOX_TEST_CONTROL")) {
    std::string path = sock;
    hooks.on_ready = [path](shell::gtk::GtkShellApp& app) { shell::gtk::start_test_control(app, path); };
  }
  return tervox::run(std::move(hooks));
}
