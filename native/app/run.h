#pragma once
#include <functional>

#include "shell/core/context.h"
#include "shell/gtk/gtk_app.h"

namespace tervox {

struct RunHooks {
  // Test builds only: wraps the context build (to inject a failure) and sees the running app.
  std::function<shell::ShellContext()> build_context;
  std::function<void(shell::gtk::GtkShellApp&)> on_ready;
  std::string ai_service_url_pattern;
};

// Assembles the application with its twenty plugins, builds the context on a
// thread with an 8 MiB stack and runs the event loop. Returns the exit code.
int run(RunHooks hooks = {});

}  // namespace tervox
