#include "shell/core/app.h"

#include <future>

namespace shell {

void App::run_on_main_sync(const std::function<void()>& fn) {
  if (on_main_thread()) {
    fn();
    return;
  }
  std::promise<void> done;
  auto fut = done.get_future();
  run_on_main([&] {
    fn();
    done.set_value();
  });
  fut.wait();
}

}  // namespace shell
