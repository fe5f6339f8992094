#include "plugins/window/panel_placement.h"

#include <algorithm>
#include <cmath>

using shell::modules::MonitorInfo;

namespace {

// Halves go up, toward positive infinity.
double round_half_up(double v) { return std::floor(v + 0.5); }

struct LogicalMonitor {
  double x, y, width, height;
  double cursor_x, cursor_y;
};

// The monitor under the pointer in logical units, edges included.
std::optional<LogicalMonitor> cursor_monitor(const std::vector<MonitorInfo>& monitors,
                                             const std::optional<MonitorInfo>& primary, shell::Point cursor) {
  if (!primary || monitors.empty()) return std::nullopt;
  const double cx = cursor.x / primary->scale;
  const double cy = cursor.y / primary->scale;
  for (const auto& m : monitors) {
    const double f = m.scale;
    LogicalMonitor l{m.bounds.x / f, m.bounds.y / f, m.bounds.width / f, m.bounds.height / f, cx, cy};
    if (cx >= l.x && cx <= l.x + l.width && cy >= l.y && cy <= l.y + l.height) return l;
  }
  return std::nullopt;
}

}  // namespace

std::optional<PanelSpot> place_panel(const PanelPlacement& placement, const std::vector<MonitorInfo>& monitors,
                                     const std::optional<MonitorInfo>& primary, shell::Point cursor,
                                     shell::Size framed, std::optional<double> current_scale, double window_scale) {
  if (placement.position == "remember") return std::nullopt;
  auto m = cursor_monitor(monitors, primary, cursor);
  if (!m) return std::nullopt;
  const double f = window_scale;
  auto physical = [f](double x, double y) { return shell::Point{round_half_up(x * f), round_half_up(y * f)}; };
  if (placement.style == "dock") {
    return PanelSpot{physical(m->x, m->y + m->height - kDockHeight),
                     shell::Size{round_half_up(m->width * f) / f, round_half_up(kDockHeight * f) / f}};
  }
  if (placement.style != "float" || !current_scale) return std::nullopt;
  const double w = framed.width / *current_scale;
  const double h = framed.height / *current_scale;
  const bool follow = placement.position == "follow";
  const double x = follow ? std::min(m->cursor_x, m->x + m->width - w) : m->x + (m->width - w) / 2;
  const double y = follow ? std::min(m->cursor_y, m->y + m->height - h) : m->y + (m->height - h) / 2;
  return PanelSpot{physical(round_half_up(x), round_half_up(y)), std::nullopt};
}
