#pragma once
// When a window whose page process died is loaded again. A window is never
// given up: a page left unloaded stops its work for good (the panel's
// capture of every copy). A lone crash is mended at once; while the page
// keeps crashing the pauses double up to a ceiling, so that a page that
// dies on load does not hold a core; a page that then runs calmly for a
// while, or loads well and runs a few seconds, starts again from the
// shortest pause: its next crash is not one "in a row".
#include <cstdint>

namespace shell {

class ReloadBackoff {
 public:
  static constexpr std::int64_t kFirstPauseMs = 300;
  static constexpr std::int64_t kMaxPauseMs = 30'000;
  // A page that ran this long since it was loaded again is well again.
  static constexpr std::int64_t kCalmMs = 60'000;
  // A page that loaded well and then ran this long is well again.
  static constexpr std::int64_t kSteadyMs = 10'000;

  struct Step {
    std::int64_t pause_ms;  // wait this long, then load the page again
    unsigned crashes;       // crashes in a row, this one included
  };

  // The page died at `now_ms` (a monotonic clock).
  Step crashed(std::int64_t now_ms);
  // The page finished loading at `now_ms`.
  void loaded(std::int64_t now_ms) { loaded_at_ms_ = now_ms; }

 private:
  unsigned streak_ = 0;
  std::int64_t reloaded_at_ms_ = 0;  // when the last pause ended
  std::int64_t loaded_at_ms_ = -1;   // when it last finished loading; -1: not since the crash
};

}  // namespace shell
