#pragma once
// When a window whose page process died is loaded again. A window is never
// given up: a page left unloaded stops its work for good (the panel's
// capture of every copy). A lone crash is mended at once; while the page
// keeps crashing the pauses double up to a ceiling, so that a page that
// dies on load does not hold a core; a page that then runs calmly for a
// while starts again from the shortest pause.
#include <cstdint>

namespace shell {

class ReloadBackoff {
 public:
  static constexpr std::int64_t kFirstPauseMs = 300;
  static constexpr std::int64_t kMaxPauseMs = 30'000;
  // A page that ran this long since it was loaded again is well again.
  static constexpr std::int64_t kCalmMs = 60'000;

  struct Step {
    std::int64_t pause_ms;  // wait this long, then load the page again
    unsigned crashes;       // crashes in a row, this one included
  };

  // The page died at `now_ms` (a monotonic clock).
  Step crashed(std::int64_t now_ms);

 private:
  unsigned streak_ = 0;
  std::int64_t reloaded_at_ms_ = 0;  // when the last pause ended
};

}  // namespace shell
