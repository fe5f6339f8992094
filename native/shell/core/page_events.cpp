#include "shell/core/page_events.h"

#include "shell/core/args.h"

namespace shell {

std::int64_t PageListeners::listen(const std::string& event) {
  std::int64_t id = ++next_listener_id_;
  listeners_[id] = event;
  subscriptions_.insert(event);
  return id;
}

void PageListeners::unlisten(const std::string& event, std::int64_t id) {
  listeners_.erase(id);
  bool still = false;
  for (auto& [_, ev] : listeners_) still = still || ev == event;
  if (!still) subscriptions_.erase(event);
}

std::optional<std::string> page_may_send(const std::string& event) {
  if (!is_native_event(event)) return std::nullopt;
  return "event \"" + event + "\" is sent only by the application itself, never by a page";
}

Plugin event_module(App& app, ListenersOf listeners_of) {
  App* self = &app;
  auto listen = [listeners_of](Invocation& c, const std::string& event) {
    auto* w = listeners_of(c.window);
    if (!w) return Outcome::failure("no window " + c.window);
    return Outcome::success(w->listen(event));
  };
  auto unlisten = [listeners_of](Invocation& c, const std::string& event, std::int64_t id) {
    if (auto* w = listeners_of(c.window)) w->unlisten(event, id);
    return Outcome::success();
  };
  // A missing payload goes out as null.
  auto emit = [self](Invocation&, const std::string& event, const Json& payload) {
    if (auto e = page_may_send(event)) return Outcome::failure(*e);
    self->relay_page_event(nullptr, event, payload);
    return Outcome::success();
  };
  auto emit_to = [self](Invocation&, std::string target, const std::string& event, const Json& payload) {
    if (auto e = page_may_send(event)) return Outcome::failure(*e);
    self->relay_page_event(&target, event, payload);
    return Outcome::success();
  };
  const auto payload = optional_arg<Json>("payload", Json());
  return make_plugin("event", {
                                  {"listen", RunOn::Inline, takes(listen, arg<std::string>("event"))},
                                  {"unlisten", RunOn::Inline,
                                   takes(unlisten, arg<std::string>("event"), arg<std::int64_t>("id"))},
                                  {"emit", RunOn::Inline, takes(emit, arg<std::string>("event"), payload)},
                                  {"emit_to", RunOn::Inline,
                                   takes(emit_to, arg<std::string>("target"), arg<std::string>("event"), payload)},
                              });
}

}  // namespace shell
