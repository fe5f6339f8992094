#pragma once
// Which events a window's page listens to, and the `event` command module
// through which pages listen, stop listening and send events.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "shell/core/app.h"
#include "shell/core/plugin.h"

namespace shell {

// The listeners of one window's document (main thread only). A new document,
// or the loss of the page process, starts again without any.
class PageListeners {
 public:
  // The id under which the page later stops listening.
  std::int64_t listen(const std::string& event);
  void unlisten(const std::string& event, std::int64_t id);
  // Whether the page hears this event at all.
  bool hears(const std::string& event) const { return subscriptions_.count(event) > 0; }
  void clear() {
    subscriptions_.clear();
    listeners_.clear();
  }

 private:
  // Event names the page listens to, and its listeners by id.
  std::set<std::string> subscriptions_;
  std::map<std::int64_t, std::string> listeners_;
  std::int64_t next_listener_id_ = 0;
};

// The listeners of the window of that label, nullptr when there is none.
using ListenersOf = std::function<PageListeners*(const std::string& label)>;

// Why a page may not send this event (one that native code sends), or nullopt.
std::optional<std::string> page_may_send(const std::string& event);

// `listen`, `unlisten`, `emit` and `emit_to`, answered inline on the main thread.
Plugin event_module(App& app, ListenersOf listeners_of);

}  // namespace shell
