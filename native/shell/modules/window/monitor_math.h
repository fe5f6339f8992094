#pragma once
// Monitor geometry in physical pixels, and the questions the window commands
// ask of it. No toolkit calls here.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "shell/core/json.h"

namespace shell::modules {

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct MonitorInfo {
  std::string name;
  Rect bounds;     // physical pixels
  Rect work_area;  // physical pixels, inside bounds
  double scale = 1;
};

// The toolkit reports logical pixels; the commands answer physical ones.
Rect to_physical(const Rect& logical, double scale);
// The common part of two rectangles; empty (0 x 0 at a's origin) when they do not meet.
Rect intersect(const Rect& a, const Rect& b);
// A monitor as the toolkit describes it: logical bounds and work area, and
// its scale. The window manager may report one work area for the whole
// desktop, so it is clipped to the monitor.
MonitorInfo make_monitor(std::string name, const Rect& logical_bounds, const Rect& logical_work_area, double scale);

// The first monitor whose bounds hold the point; right and bottom edges excluded.
std::optional<std::size_t> monitor_at(const std::vector<MonitorInfo>& monitors, double x, double y);
// The monitor that shares the largest area with `r`; when none does, the one
// holding the rectangle's centre, else nothing.
std::optional<std::size_t> monitor_for_rect(const std::vector<MonitorInfo>& monitors, const Rect& r);

// {name, position: {x, y}, size: {width, height}, scaleFactor, workArea: {position, size}}
Json monitor_json(const MonitorInfo& m);

}  // namespace shell::modules
