#pragma once
// GTK3 + WebKitGTK backend of the shell: windows from the window table, one
// shared web context, the app:// page scheme, the asset scheme and the
// page→native command channel.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/core/builder.h"
#include "shell/core/context.h"
#include "shell/core/json.h"

namespace shell::gtk {

class GtkShellApp;

struct RunOptions {
  // Called on the main thread once the windows exist and the set-up hook ran.
  std::function<void(GtkShellApp&)> on_ready;
  // Turns on the web inspector.
  bool developer_tools = false;
  // Writes the pages' console lines to standard output (test builds only).
  bool console_to_stdout = false;
  // Values every page reads at load as `__TERVOX_IPC__.values` (an object).
  Json page_values = Json::object();
  // The only origins the pages may show in frames (the support page's).
  std::vector<std::string> frame_sources;
  // Hands a link a page opens in a new window to the desktop; an error text.
  // Unset: the desktop's default handler.
  std::function<std::string(const std::string& uri)> open_link;
  // The only remote origins the pages may load images from (the about page's picture).
  std::vector<std::string> image_sources;
};

// Builds the application (plugins' set-up steps in order, on this thread) and
// runs the event loop. Returns the exit code of the exit request; a failed
// build is fatal (exit code 101).
int run(Builder builder, ShellContext context, RunOptions options = {});

// Test-build helpers over the running application.
using JsCallback = std::function<void(bool ok, const std::string& json_or_error)>;
void call_page_function(GtkShellApp& app, const std::string& label, const std::string& body,
                        JsCallback done);
// [{label, xid, visible, uri}]
std::string describe_windows(GtkShellApp& app);
void request_exit(GtkShellApp& app, int code);

}  // namespace shell::gtk
