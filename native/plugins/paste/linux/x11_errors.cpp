#include "plugins/paste/linux/x11_errors.h"

#include <map>
#include <mutex>

namespace paste::x11 {

namespace {

std::mutex& errors_mutex() {
  static std::mutex m;
  return m;
}
std::map<Display*, int>& watched() {
  static std::map<Display*, int> m;
  return m;
}
XErrorHandler previous_handler = nullptr;

int on_x_error(Display* display, XErrorEvent* event) {
  {
    std::lock_guard lock(errors_mutex());
    auto it = watched().find(display);
    if (it != watched().end()) {
      ++it->second;
      return 0;
    }
  }
  return previous_handler ? previous_handler(display, event) : 0;
}

}  // namespace

void install_error_handler() {
  static std::once_flag once;
  std::call_once(once, [] { previous_handler = XSetErrorHandler(on_x_error); });
}

void watch_errors(Display* display) {
  std::lock_guard lock(errors_mutex());
  watched()[display] = 0;
}

void unwatch_errors(Display* display) {
  std::lock_guard lock(errors_mutex());
  watched().erase(display);
}

int take_errors(Display* display) {
  std::lock_guard lock(errors_mutex());
  auto it = watched().find(display);
  if (it == watched().end()) return 0;
  int n = it->second;
  it->second = 0;
  return n;
}

}  // namespace paste::x11
