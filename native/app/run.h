#pragma once
#include <functional>

#include <optional>
#include <string>
#include <vector>

#include <memory>

#include "config/service_addresses.h"
#include "shell/core/context.h"
#include "shell/gtk/gtk_app.h"
#include "shell/modules/shell_open/desktop_launcher.h"

namespace tervox {

struct RunHooks {
  // Test builds only: wraps the context build (to inject a failure) and sees the running app.
  std::function<shell::ShellContext()> build_context;
  std::function<void(shell::gtk::GtkShellApp&)> on_ready;
  // Test builds only: other addresses for the maker's services, extra values
  // for the pages, and the pages' console on standard output.
  std::optional<config::ServiceAddresses> addresses;
  shell::Json page_values = shell::Json::object();
  bool console_to_stdout = false;
  // Test builds only: the origins frames may show instead of the support site's.
  std::optional<std::vector<std::string>> frame_sources;
  // Test builds only: what links, files and folders are handed to instead of the desktop.
  std::shared_ptr<shell::modules::DesktopLauncher> launcher;
};

// Assembles the application with its twenty plugins, builds the context on a
// thread with an 8 MiB stack and runs the event loop. Returns the exit code.
int run(RunHooks hooks = {});

}  // namespace tervox
