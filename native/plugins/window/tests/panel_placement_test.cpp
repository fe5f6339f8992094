#include "plugins/window/panel_placement.h"

#include <gtest/gtest.h>

using shell::modules::make_monitor;
using shell::modules::MonitorInfo;

namespace {

// 1920x1080 on the left, 1280x720 to its right.
std::vector<MonitorInfo> desk() {
  return {make_monitor("left", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1),
          make_monitor("right", {1920, 0, 1280, 720}, {1920, 30, 1280, 690}, 1)};
}

struct Case {
  const char* what;
  PanelPlacement placement;
  shell::Point cursor;
  std::optional<PanelSpot> want;
};

}  // namespace

TEST(PanelPlacement, OpensAtThePointerCentredOrDockedOnThePointersMonitor) {
  const shell::Size framed{360, 600};
  const Case cases[] = {
      {"at the pointer", {"float", "follow", true}, {100, 200}, PanelSpot{{100, 200}, {}}},
      {"kept inside the right and bottom edges", {"float", "follow", true}, {1900, 1000}, PanelSpot{{1560, 480}, {}}},
      {"on the monitor under the pointer", {"float", "follow", true}, {3100, 700}, PanelSpot{{2840, 120}, {}}},
      {"on the shared edge, the first monitor", {"float", "follow", true}, {1920, 10}, PanelSpot{{1560, 10}, {}}},
      {"centred", {"float", "center", true}, {3000, 100}, PanelSpot{{2380, 60}, {}}},
      {"a strip along the bottom", {"dock", "follow", true}, {3000, 100}, PanelSpot{{1920, 320}, shell::Size{1280, 400}}},
      {"where it was", {"float", "remember", true}, {100, 200}, std::nullopt},
      {"docked where it was", {"dock", "remember", true}, {100, 200}, std::nullopt},
      {"a pointer on no monitor", {"float", "follow", true}, {5000, 5000}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = place_panel(c.placement, desk(), desk()[0], c.cursor, framed, 1, 1);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
    if (!got) continue;
    EXPECT_EQ(got->position.x, c.want->position.x) << c.what;
    EXPECT_EQ(got->position.y, c.want->position.y) << c.what;
    ASSERT_EQ(got->size.has_value(), c.want->size.has_value()) << c.what;
    if (got->size) {
      EXPECT_EQ(got->size->width, c.want->size->width) << c.what;
      EXPECT_EQ(got->size->height, c.want->size->height) << c.what;
    }
  }
}

TEST(PanelPlacement, ScaledDesktopsPlaceInLogicalPixelsAndAnswerPhysicalOnes) {
  // One 1280x720 monitor at scale 2: 2560x1440 physical.
  std::vector<MonitorInfo> hidpi = {make_monitor("only", {0, 0, 1280, 720}, {0, 0, 1280, 720}, 2)};
  // A 720x1200 physical window is 360x600 logical; the pointer at 2000,100 physical is 1000,50.
  auto got = place_panel({"float", "follow", true}, hidpi, hidpi[0], {2000, 100}, {720, 1200}, 2, 2);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->position.x, 1840);  // 1280 - 360 = 920 logical
  EXPECT_EQ(got->position.y, 100);
  // Half a logical pixel goes up when centring: (1280 - 361) / 2 = 459.5.
  auto centred = place_panel({"float", "center", true}, hidpi, hidpi[0], {10, 10}, {722, 1200}, 2, 2);
  ASSERT_TRUE(centred);
  EXPECT_EQ(centred->position.x, 920);
  // A floating window on no monitor stays where it is.
  EXPECT_FALSE(place_panel({"float", "follow", true}, hidpi, hidpi[0], {10, 10}, {720, 1200}, std::nullopt, 2));
}
