#include "shell/linux/x11_errors.h"

#include <unistd.h>

#include <map>
#include <mutex>
#include <utility>

namespace shell::x11 {
namespace {

// A connection that floods errors keeps only the first ones; callers ask
// whether any came and of which kind.
constexpr std::size_t kKeptPerDisplay = 64;

// Never destroyed: detached threads may still close a display at exit.
struct Registry {
  std::mutex mutex;
  std::map<Display*, std::vector<unsigned char>> errors;
  XErrorHandler previous = nullptr;
};
Registry& registry() {
  static auto* r = new Registry;
  return *r;
}

int on_x_error(Display* display, XErrorEvent* event) {
  XErrorHandler previous;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.errors.find(display); it != r.errors.end()) {
      if (it->second.size() < kKeptPerDisplay) it->second.push_back(event->error_code);
      return 0;
    }
    previous = r.previous;
  }
  return previous ? previous(display, event) : 0;
}

XIOErrorHandler previous_io = nullptr;
void (*io_last_words)() = nullptr;

int on_io_error(Display* display) {
  if (io_last_words) io_last_words();
  if (previous_io) return previous_io(display);
  _exit(1);
}

}  // namespace

void before_connection_loss_ends(void (*last_words)()) {
  static std::once_flag once;
  std::call_once(once, [last_words] {
    io_last_words = last_words;
    previous_io = XSetIOErrorHandler(on_io_error);
  });
}

void watch(Display* display) {
  static std::once_flag once;
  std::call_once(once, [] {
    Registry& r = registry();
    XErrorHandler previous = XSetErrorHandler(on_x_error);
    std::lock_guard lock(r.mutex);
    r.previous = previous;
  });
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.errors[display].clear();
}

void unwatch(Display* display) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.errors.erase(display);
}

std::vector<unsigned char> take_errors(Display* display) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.errors.find(display);
  if (it == r.errors.end()) return {};
  return std::exchange(it->second, {});
}

}  // namespace shell::x11
