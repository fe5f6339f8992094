#pragma once
// Where the clipboard panel opens when its shortcut shows it: at the pointer,
// centred on the pointer's monitor, or as a strip along that monitor's bottom.
// Geometry only; no toolkit.
#include <optional>
#include <string>
#include <vector>

#include "monitor_math.h"
#include "shell/core/window.h"

struct PanelPlacement {
  std::string style = "float";     // "float" | "dock"
  std::string position = "follow";  // "follow" | "center" | "remember"
  bool back_top = true;             // the list back to its top on each show
};

struct PanelSpot {
  shell::Point position;             // physical pixels, the frame's corner
  std::optional<shell::Size> size;   // logical pixels, the client area; unchanged when empty
};

inline constexpr double kDockHeight = 400;

// Nothing when the panel stays where it is: "remember", no monitor under the
// pointer, or (floating) no monitor the window is on. `framed` is the window's
// size with the window manager's frame, physical; `current_scale` the scale of
// the monitor the window is on, `window_scale` the window's own.
std::optional<PanelSpot> place_panel(const PanelPlacement& placement, const std::vector<shell::modules::MonitorInfo>& monitors,
                                     const std::optional<shell::modules::MonitorInfo>& primary, shell::Point cursor,
                                     shell::Size framed, std::optional<double> current_scale, double window_scale);
