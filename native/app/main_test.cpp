// The end-to-end test program: the release program plus a control socket
// ($TERVOX_TEST_CONTROL) that also hands over the time marks of calls and
// events for the bench, an injectable context failure, a narrower asset
// scope ($TERVOX_TEST_ASSET_SCOPE, one pattern) for the scope's own tests,
// and the settings a test points at services of its own:
//   TERVOX_TEST_SERVICE_URL     origin of a test service standing in for the AI
//                               service, the web site and the gallery site
//   TERVOX_TEST_CLOCK_OFFSET_MS added to the pages' clock for the session's age
//   TERVOX_TEST_AI_TIMEOUT_MS   the AI requests' total time limit
//   TERVOX_TEST_SUPPORT_TIMEOUT_MS how long the support page may take to load
//   TERVOX_CONSOLE_TO_STDOUT    the pages' console lines on standard output
//   TERVOX_TEST_OPENED          the file that records the links, files and
//                               folders the program would hand to the desktop
//                               (standard error when unset); it opens none
#include <cstdlib>
#include <stdexcept>

#include "app/build_context.h"
#include "app/desktop_threads.h"
#include "app/run.h"
#include "plugins/clipboard/clipboard_plugin.h"
#include "shell/core/call_marks.h"
#include "shell/gtk/test_control.h"

namespace {

const char* env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

}  // namespace

int main() {
  // The bench's start-up figures need the first second's calls and steps.
  if (env("TERVOX_TEST_MARKS_AT_START")) shell::gtk::note_marks_now();
  shell::mark_call(shell::CallMark::Step, "", "main", 0);
  tervox::prepare_desktop_threads();
  tervox::RunHooks hooks;
  hooks.build_context = [] {
    if (std::getenv("TERVOX_TEST_FAIL_CONTEXT")) throw std::runtime_error("context build failed on request");
    auto context = tervox::build_context();
    if (const char* pattern = std::getenv("TERVOX_TEST_ASSET_SCOPE")) context.asset_scope.allow = {pattern};
    return context;
  };
  if (const char* sock = env("TERVOX_TEST_CONTROL")) {
    std::string path = sock;
    hooks.on_ready = [path](shell::gtk::GtkShellApp& app) { shell::gtk::start_test_control(app, path); };
  }
  if (const char* service = env("TERVOX_TEST_SERVICE_URL")) {
    config::ServiceAddresses a = config::release_service_addresses();
    a.api_base_url = a.website_url = a.gallery_site_url = a.support_site_url = service;
    a.linkedin_company_url = std::string(service) + "/linkedin/company";
    a.linkedin_group_url = std::string(service) + "/linkedin/group";
    a.thanks_avatar_url = std::string(service) + "/thanks/avatar.png";
    hooks.addresses = a;
  }
  // Tests frame pages of their own loopback servers as well as the test service's.
  hooks.frame_sources = std::vector<std::string>{"http://127.0.0.1:*"};
  hooks.page_values["testBuild"] = true;
  if (const char* offset = env("TERVOX_TEST_CLOCK_OFFSET_MS")) hooks.page_values["clockOffsetMs"] = std::atof(offset);
  if (const char* limit = env("TERVOX_TEST_AI_TIMEOUT_MS")) hooks.page_values["aiTimeoutMs"] = std::atof(limit);
  if (const char* limit = env("TERVOX_TEST_SUPPORT_TIMEOUT_MS")) hooks.page_values["supportTimeoutMs"] = std::atof(limit);
  hooks.console_to_stdout = env("TERVOX_CONSOLE_TO_STDOUT") != nullptr;
  // A test run on a desktop must neither start its file manager or browser
  // nor wait for them (they would hold the runner's output open).
  const char* opened = env("TERVOX_TEST_OPENED");
  hooks.launcher = shell::modules::recording_launcher(opened ? opened : "/dev/stderr");
  return tervox::run(std::move(hooks));
}
