#include "shell/core/stage_stamps.h"

#include <atomic>
#include <chrono>

namespace shell {

namespace {
std::atomic<bool> g_enabled{false};
}

void enable_stage_stamps() { g_enabled.store(true, std::memory_order_relaxed); }

bool stage_stamps_enabled() { return g_enabled.load(std::memory_order_relaxed); }

double wall_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

}  // namespace shell
