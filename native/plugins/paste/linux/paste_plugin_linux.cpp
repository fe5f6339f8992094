#include <thread>

#include "plugins/paste/linux/x11_desktop.h"
#include "plugins/paste/paste_core.h"
#include "plugins/paste/paste_plugin.h"
#include "shell/core/app.h"
#include "shell/core/log.h"

namespace paste {

namespace {

void install_foreground_hook(shell::App& app) {
  std::string error;
  auto hook = x11::install_foreground_hook(
      [&app](const ForegroundWindow& window) { (void)on_foreground_change(app, window); }, error);
  if (!hook) {
    shell::log_error("mor_paste::commands", "设置事件钩子失败");
    return;
  }
  // The hook lives as long as the process.
  (void)hook.release();
}

}  // namespace

}  // namespace paste

shell::Plugin paste_plugin() {
  paste::Desktop desktop;
  desktop.open = paste::x11::open_session;
  desktop.sleep = [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); };
  return paste::paste_plugin(std::move(desktop), paste::install_foreground_hook);
}
