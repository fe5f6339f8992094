#include "plugins/window/window_plugin.h"

#include <functional>
#include <memory>
#include <optional>

#include "shell/core/args.h"

namespace {

using shell::Invocation;
using shell::Outcome;

// Runs `op` on the calling window on the main thread. A page that is not the
// only one of its window has no calling window; then the call is refused.
Outcome with_calling_window(Invocation& call, const std::function<void(shell::Window&)>& op) {
  shell::App& app = *call.app;
  bool found = false;
  app.run_on_main_sync([&] {
    auto w = app.window(call.window);
    if (!w) return;
    found = true;
    op(*w);
  });
  if (!found) return Outcome::failure("window not found");
  return Outcome::success();
}

Outcome show_window_body(Invocation& call) {
  return with_calling_window(call, [](shell::Window& w) { show_and_focus(w); });
}

// With `ifBlurred`, only a window that lost the focus after it was last
// shown is hidden: the page's answer to a loss of focus may come after the
// window was shown again. The answer says whether the window was hidden.
Outcome hide_window_body(Invocation& call, bool if_blurred) {
  bool hidden = false;
  Outcome o = with_calling_window(call, [&](shell::Window& w) {
    if (if_blurred && !w.lost_focus_since_shown()) return;
    (void)w.hide();
    hidden = true;
  });
  if (!o.ok) return o;
  return Outcome::success(hidden);
}

// The calling window, looked up before any argument is read, as the frame
// takes injected values before arguments.
auto calling_window() {
  return shell::reads({}, [](shell::ArgReader& in) {
    std::shared_ptr<shell::Window> window;
    shell::App& app = *in.call().app;
    app.run_on_main_sync([&] { window = app.window(in.call().window); });
    in.read([&]() -> std::optional<std::string> {
      if (!window) return "window not found";
      return std::nullopt;
    });
    return window;
  });
}

Outcome show_taskbar_icon_body(Invocation& call, const std::shared_ptr<shell::Window>& window, bool show) {
  call.app->run_on_main_sync([&] { (void)window->set_skip_taskbar(!show); });
  return Outcome::success();
}

}  // namespace

void show_and_focus(shell::Window& window) {
  (void)window.show();
  (void)window.unminimize();
  (void)window.focus();
}

void show_window_by_label(shell::App& app, const std::string& label) {
  // Window handles are only touched on the main thread, so the lookup waits
  // for it too; a label with no window does nothing.
  app.run_on_main([&app, label] {
    if (auto w = app.window(label)) show_and_focus(*w);
  });
}

void show_main_window(shell::App& app) { show_window_by_label(app, MAIN_WINDOW_LABEL); }

// Inline: the bodies work on the main thread, where the calls arrive.
shell::Plugin window_plugin() {
  return shell::make_plugin("mor-window", {
      {"show_window", shell::RunOn::Inline, shell::answering("null", shell::takes(show_window_body))},
      {"hide_window", shell::RunOn::Inline,
       shell::answering("boolean", shell::takes(hide_window_body, shell::optional_arg<bool>("ifBlurred", false)))},
      {"show_taskbar_icon", shell::RunOn::Inline,
       shell::answering("null", shell::takes(show_taskbar_icon_body, calling_window(), shell::arg<bool>("show")))},
  });
}
