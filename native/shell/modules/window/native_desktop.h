#pragma once
// What the window commands ask of the desktop. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "monitor_math.h"
#include "shell/core/window.h"

namespace shell::modules {

class NativeDesktop {
 public:
  virtual ~NativeDesktop() = default;
  virtual std::vector<MonitorInfo> monitors() = 0;
  // The primary monitor, else the first; nothing without monitors.
  virtual std::optional<MonitorInfo> primary_monitor() = 0;
  // Physical pixels; nothing without a pointer device.
  virtual std::optional<Point> cursor_position() = 0;
  // "light" or "dark", as the desktop's theme is.
  virtual std::string theme() = 0;
};

// The desktop of this platform (linux/: GDK and the GTK settings).
std::shared_ptr<NativeDesktop> platform_desktop();

}  // namespace shell::modules
