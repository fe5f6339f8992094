#pragma once
// Assembles an application: set-up hook, ordered plugins, built-in modules
// and window-event handlers. The backend builds and runs it.
#include <functional>
#include <string>
#include <vector>

#include "shell/core/json.h"
#include "shell/core/plugin.h"
#include "shell/core/window.h"

namespace shell {

class App;

enum class WindowEventKind { CloseRequested, Moved, Resized, Focused, Blurred, ThemeChanged, Hidden };

struct WindowEvent {
  WindowEventKind kind;
  Json payload;
  bool close_prevented = false;
  void prevent_close() { close_prevented = true; }
};

using WindowEventHandler = std::function<void(App&, Window&, WindowEvent&)>;
using SetupHook = std::function<std::string(App&)>;

class Builder {
 public:
  Builder& setup(SetupHook hook);
  // A re-registered id replaces the earlier plugin and moves to the end.
  Builder& plugin(Plugin p);
  // Built-in modules answer "plugin:<id>|…" like plugins but are not in the plugin order.
  Builder& module(Plugin m);
  Builder& on_window_event(WindowEventHandler handler);

  const std::vector<Plugin>& plugins() const { return plugins_; }
  const std::vector<Plugin>& modules() const { return modules_; }
  const std::vector<WindowEventHandler>& window_event_handlers() const { return window_handlers_; }
  const SetupHook& setup_hook() const { return setup_; }

 private:
  SetupHook setup_;
  std::vector<Plugin> plugins_;
  std::vector<Plugin> modules_;
  std::vector<WindowEventHandler> window_handlers_;
};

}  // namespace shell
