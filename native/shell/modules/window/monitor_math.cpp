#include "monitor_math.h"

#include <algorithm>

namespace shell::modules {

Rect to_physical(const Rect& l, double scale) {
  return {l.x * scale, l.y * scale, l.width * scale, l.height * scale};
}

Rect intersect(const Rect& a, const Rect& b) {
  double x1 = std::max(a.x, b.x), y1 = std::max(a.y, b.y);
  double x2 = std::min(a.x + a.width, b.x + b.width), y2 = std::min(a.y + a.height, b.y + b.height);
  if (x2 <= x1 || y2 <= y1) return {a.x, a.y, 0, 0};
  return {x1, y1, x2 - x1, y2 - y1};
}

MonitorInfo make_monitor(std::string name, const Rect& logical_bounds, const Rect& logical_work_area, double scale) {
  if (!(scale > 0)) scale = 1;
  MonitorInfo m;
  m.name = std::move(name);
  m.scale = scale;
  m.bounds = to_physical(logical_bounds, scale);
  Rect work = intersect(to_physical(logical_work_area, scale), m.bounds);
  // A work area that misses the monitor altogether tells us nothing.
  m.work_area = work.width > 0 && work.height > 0 ? work : m.bounds;
  return m;
}

std::optional<std::size_t> monitor_at(const std::vector<MonitorInfo>& monitors, double x, double y) {
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const Rect& b = monitors[i].bounds;
    if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> monitor_for_rect(const std::vector<MonitorInfo>& monitors, const Rect& r) {
  std::optional<std::size_t> best;
  double best_area = 0;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    Rect common = intersect(r, monitors[i].bounds);
    double area = common.width * common.height;
    if (area > best_area) {
      best_area = area;
      best = i;
    }
  }
  if (best) return best;
  return monitor_at(monitors, r.x + r.width / 2, r.y + r.height / 2);
}

Json monitor_json(const MonitorInfo& m) {
  auto pos = [](const Rect& r) { return Json{{"x", r.x}, {"y", r.y}}; };
  auto size = [](const Rect& r) { return Json{{"width", r.width}, {"height", r.height}}; };
  return Json{{"name", m.name.empty() ? Json(nullptr) : Json(m.name)},
              {"position", pos(m.bounds)},
              {"size", size(m.bounds)},
              {"scaleFactor", m.scale},
              {"workArea", Json{{"position", pos(m.work_area)}, {"size", size(m.work_area)}}}};
}

}  // namespace shell::modules
