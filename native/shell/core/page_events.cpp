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
  return make_plugin(
      "event",
      {
          {"listen", RunOn::Inline,
           [listeners_of](Invocation& c) {
             std::string event;
             if (auto e = read_arg(c, "event", event)) return Outcome::failure(*e);
             auto* w = listeners_of(c.window);
             if (!w) return Outcome::failure("no window " + c.window);
             return Outcome::success(w->listen(event));
           }},
          {"unlisten", RunOn::Inline,
           [listeners_of](Invocation& c) {
             std::string event;
             std::int64_t id = 0;
             if (auto e = read_arg(c, "event", event)) return Outcome::failure(*e);
             if (auto e = read_arg(c, "id", id)) return Outcome::failure(*e);
             auto* w = listeners_of(c.window);
             if (!w) return Outcome::success();
             w->unlisten(event, id);
             return Outcome::success();
           }},
          {"emit", RunOn::Inline,
           [self](Invocation& c) {
             std::string event;
             if (auto e = read_arg(c, "event", event)) return Outcome::failure(*e);
             if (auto e = page_may_send(event)) return Outcome::failure(*e);
             self->relay_page_event(nullptr, event, c.args.value("payload", Json()));
             return Outcome::success();
           }},
          {"emit_to", RunOn::Inline,
           [self](Invocation& c) {
             std::string event, target;
             if (auto e = read_arg(c, "target", target)) return Outcome::failure(*e);
             if (auto e = read_arg(c, "event", event)) return Outcome::failure(*e);
             if (auto e = page_may_send(event)) return Outcome::failure(*e);
             self->relay_page_event(&target, event, c.args.value("payload", Json()));
             return Outcome::success();
           }},
      });
}

}  // namespace shell
