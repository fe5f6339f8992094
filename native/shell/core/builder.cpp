#include "shell/core/builder.h"

#include <algorithm>

namespace shell {

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

static void put_last(std::vector<Plugin>& list, Plugin p) {
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Plugin& q) { return q.id == p.id; }),
             list.end());
  list.push_back(std::move(p));
}

Builder& Builder::plugin(Plugin p) {
  put_last(plugins_, std::move(p));
  return *this;
}

Builder& Builder::module(Plugin m) {
  put_last(modules_, std::move(m));
  return *this;
}

Builder& Builder::on_window_event(WindowEventHandler handler) {
  window_handlers_.push_back(std::move(handler));
  return *this;
}

}  // namespace shell
