#include "shell/core/reload_backoff.h"

#include <algorithm>

namespace shell {

ReloadBackoff::Step ReloadBackoff::crashed(std::int64_t now_ms) {
  bool steady = loaded_at_ms_ >= 0 && now_ms - loaded_at_ms_ >= kSteadyMs;
  if (streak_ > 0 && (steady || now_ms - reloaded_at_ms_ >= kCalmMs)) streak_ = 0;
  loaded_at_ms_ = -1;
  ++streak_;
  std::int64_t pause = kFirstPauseMs;
  for (unsigned i = 1; i < streak_ && pause < kMaxPauseMs; ++i) pause *= 2;
  pause = std::min(pause, kMaxPauseMs);
  reloaded_at_ms_ = now_ms + pause;
  return {pause, streak_};
}

}  // namespace shell
