#include "monitor_math.h"

#include <gtest/gtest.h>

using namespace shell::modules;

namespace {

// Two monitors side by side, 1920x1080 and, to its right, 1280x720 with a
// panel along its top.
std::vector<MonitorInfo> desk() {
  return {make_monitor("left", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1),
          make_monitor("right", {1920, 0, 1280, 720}, {1920, 30, 1280, 690}, 1)};
}

}  // namespace

TEST(MonitorMath, PhysicalGeometryScalesBoundsAndWorkArea) {
  auto m = make_monitor("right", {1920, 0, 1280, 720}, {1920, 30, 1280, 690}, 2);
  EXPECT_EQ(m.bounds, (Rect{3840, 0, 2560, 1440}));
  EXPECT_EQ(m.work_area, (Rect{3840, 60, 2560, 1380}));
  EXPECT_EQ(m.scale, 2);
}

TEST(MonitorMath, DesktopWideWorkAreaIsClippedToTheMonitor) {
  // _NET_WORKAREA spans every monitor on some window managers.
  auto m = make_monitor("right", {1920, 0, 1280, 720}, {0, 0, 3200, 1050}, 1);
  EXPECT_EQ(m.work_area, (Rect{1920, 0, 1280, 720}));
  auto missing = make_monitor("far", {5000, 0, 100, 100}, {0, 0, 10, 10}, 1);
  EXPECT_EQ(missing.work_area, missing.bounds);
}

TEST(MonitorMath, MonitorAtPoint) {
  auto ms = desk();
  struct Case {
    double x, y;
    std::optional<std::size_t> want;
  } cases[] = {
      {0, 0, 0},       {1919, 1079, 0},          {1920, 0, 1},
      {3199, 719, 1},  {3200, 0, std::nullopt},  {2000, 720, std::nullopt},
      {100, 1080, std::nullopt}, {-1, 10, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(monitor_at(ms, c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST(MonitorMath, WindowBelongsToTheMonitorItOverlapsMost) {
  auto ms = desk();
  EXPECT_EQ(monitor_for_rect(ms, {1800, 100, 400, 300}), 1u);  // 120 px left, 280 px right
  EXPECT_EQ(monitor_for_rect(ms, {1700, 100, 400, 300}), 0u);
  EXPECT_EQ(monitor_for_rect(ms, {-5000, -5000, 10, 10}), std::nullopt);
  // A zero-sized window still finds the monitor holding it.
  EXPECT_EQ(monitor_for_rect(ms, {3000, 10, 0, 0}), 1u);
}

TEST(MonitorMath, JsonShape) {
  auto j = monitor_json(make_monitor("right", {1920, 0, 1280, 720}, {1920, 30, 1280, 690}, 2));
  EXPECT_EQ(j["name"], "right");
  EXPECT_EQ(j["position"], (shell::Json{{"x", 3840.0}, {"y", 0.0}}));
  EXPECT_EQ(j["size"], (shell::Json{{"width", 2560.0}, {"height", 1440.0}}));
  EXPECT_EQ(j["scaleFactor"], 2.0);
  EXPECT_EQ(j["workArea"]["position"]["y"], 60.0);
  EXPECT_TRUE(monitor_json(make_monitor("", {0, 0, 1, 1}, {0, 0, 1, 1}, 1))["name"].is_null());
}
