#pragma once
// "window": queries and moves of the application's windows, the monitors
// and the cursor. Window events reach the page of their own window as
//   "window://moved"         {type: "Physical", x, y}
//   "window://resized"       {type: "Physical", width, height}
//   "window://focus"         true
//   "window://blur"          false
//   "window://theme-changed" "light" | "dark"
// through the handler below, which the application registers with
// Builder::on_window_event.
#include <memory>

#include "native_desktop.h"
#include "shell/core/builder.h"
#include "shell/core/plugin.h"

namespace shell::modules {

shell::Plugin window_module(std::shared_ptr<NativeDesktop> desktop = platform_desktop());
shell::WindowEventHandler window_event_handler();

}  // namespace shell::modules
