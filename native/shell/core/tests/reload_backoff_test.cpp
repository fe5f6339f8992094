#include "shell/core/reload_backoff.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using shell::ReloadBackoff;

struct Case {
  const char* name;
  // How long the page ran after each reload before it crashed again.
  std::vector<std::int64_t> ran_ms;
  std::vector<std::int64_t> pauses_ms;
  unsigned last_crashes;
};

TEST(ReloadBackoff, PausesGrowWhileThePageKeepsCrashingAndStartOverAfterACalmSpell) {
  const Case cases[] = {
      {"a lone crash is mended at once", {0}, {300}, 1},
      {"doubling while it crashes on load", {0, 10, 10, 10}, {300, 600, 1200, 2400}, 4},
      {"the ceiling holds, a 30 s pause is no calm spell, and it is never given up", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {300, 600, 1200, 2400, 4800, 9600, 19200, 30000, 30000, 30000, 30000, 30000}, 12},
      {"a calm minute after the reload starts over", {0, 0, 0, 60000}, {300, 600, 1200, 300}, 1},
      {"short of a calm minute it goes on growing", {0, 0, 59999}, {300, 600, 1200}, 3},
  };
  for (const auto& c : cases) {
    ReloadBackoff backoff;
    std::int64_t now = 1'000'000;
    std::vector<std::int64_t> pauses;
    unsigned crashes = 0;
    for (auto ran : c.ran_ms) {
      now += ran;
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
