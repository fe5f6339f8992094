#include "shell/core/reload_backoff.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using shell::ReloadBackoff;

struct Case {
  const char* name;
  // How long the page ran after each reload before it crashed again.
  std::vector<std::int64_t> ran_ms;
  // How long after each reload it finished loading; none: it never did.
  std::vector<std::int64_t> loaded_after_ms;
  std::vector<std::int64_t> pauses_ms;
  unsigned last_crashes;
};

TEST(ReloadBackoff, PausesGrowWhileThePageKeepsCrashingAndStartOverAfterACalmSpell) {
  const Case cases[] = {
      {"a lone crash is mended at once", {0}, {}, {300}, 1},
      {"doubling while it crashes on load", {0, 10, 10, 10}, {}, {300, 600, 1200, 2400}, 4},
      {"the ceiling holds, a 30 s pause is no calm spell, and it is never given up", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {}, {300, 600, 1200, 2400, 4800, 9600, 19200, 30000, 30000, 30000, 30000, 30000}, 12},
      {"a calm minute after the reload starts over", {0, 0, 0, 60000}, {}, {300, 600, 1200, 300}, 1},
      {"short of a calm minute it goes on growing", {0, 0, 59999}, {}, {300, 600, 1200}, 3},
      {"kills 20-30 s apart with good loads between are not in a row", {0, 20000, 30000, 25000},
       {0, 800, 800, 800}, {300, 300, 300, 300}, 1},
      {"a page that dies soon after each load still backs off", {0, 2000, 2000, 2000}, {0, 800, 800, 800},
       {300, 600, 1200, 2400}, 4},
  };
  for (const auto& c : cases) {
    ReloadBackoff backoff;
    std::int64_t now = 1'000'000;
    std::vector<std::int64_t> pauses;
    unsigned crashes = 0;
    for (std::size_t i = 0; i < c.ran_ms.size(); ++i) {
      if (i < c.loaded_after_ms.size()) backoff.loaded(now + c.loaded_after_ms[i]);
      now += c.ran_ms[i];
      auto step = backoff.crashed(now);
      pauses.push_back(step.pause_ms);
      crashes = step.crashes;
      now += step.pause_ms;  // loaded again
    }
    EXPECT_EQ(pauses, c.pauses_ms) << c.name;
    EXPECT_EQ(crashes, c.last_crashes) << c.name;
  }
}

}  // namespace
