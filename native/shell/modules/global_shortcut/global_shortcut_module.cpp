#include "global_shortcut_module.h"

#include <map>
#include <mutex>
#include <variant>

#include "shell/core/app.h"
#include "shell/core/args.h"
#include "shell/core/log.h"

namespace shell::modules {

namespace {

constexpr const char* kEvent = "global-shortcut";

struct Registration {
  Shortcut shortcut;
  std::string text;    // as the page wrote it; events carry it back
  std::string window;  // who hears the presses
  std::int64_t id = 0;
};

// Main-thread state: the grabber and what this program holds.
struct Shortcuts {
  KeyGrabberFactory make;
  std::unique_ptr<KeyGrabber> grabber;
  std::map<std::string, Registration> held;  // by canonical form
  std::int64_t next_id = 0;
  std::mutex mutex;  // guards `held` for queries off the main thread
  // The window whose shortcut field records keys: while it does, the keys
  // are given back to the system so that the field can take them. Empty
  // while the shortcuts act.
  std::string suspended_by;

  void suspend(const std::string& window) {
    if (suspended_by.empty() && grabber) {
      std::lock_guard lock(mutex);
      for (auto& [_, r] : held) grabber->release(r.shortcut);
    }
    suspended_by = window;
  }

  // A combination taken by another program meanwhile is given up, so that
  // the page can register it again.
  void resume() {
    if (suspended_by.empty()) return;
    suspended_by.clear();
    if (!grabber) return;
    std::lock_guard lock(mutex);
    for (auto it = held.begin(); it != held.end();) {
      std::string why = grabber->grab(it->second.shortcut);
      if (why.empty()) {
        ++it;
        continue;
      }
      log_warn("global-shortcut", "\"" + it->second.text + "\" lost while shortcuts were suspended: " + why);
      it = held.erase(it);
    }
  }

  KeyGrabber* ensure(App& app, std::string& error) {
    if (!grabber) {
      App* a = &app;
      grabber = make(
          [this, a](const Shortcut& s, bool pressed) {
            Registration r;
            {
              std::lock_guard lock(mutex);
              auto it = held.find(s.canonical);
              if (it == held.end()) return;
              r = it->second;
            }
            Json payload{{"shortcut", r.text}, {"id", r.id}, {"state", pressed ? "Pressed" : "Released"}};
            a->emit_to(r.window, kEvent, payload);
          },
          error);
    }
    return grabber.get();
  }
};

std::variant<std::vector<Shortcut>, std::string> parse_all(const std::vector<std::string>& texts) {
  std::vector<Shortcut> out;
  for (const auto& t : texts) {
    auto p = parse_shortcut(t);
    if (auto* e = std::get_if<std::string>(&p)) return *e;
    out.push_back(std::get<Shortcut>(p));
  }
  return out;
}

}  // namespace

shell::Plugin global_shortcut_module(KeyGrabberFactory make_grabber) {
  auto state = std::make_shared<Shortcuts>();
  state->make = std::move(make_grabber);

  auto reg = [state](Invocation& c) {
    std::vector<std::string> texts;
    if (auto e = read_arg(c, "shortcuts", texts)) return Outcome::failure(*e);
    auto parsed = parse_all(texts);
    if (auto* e = std::get_if<std::string>(&parsed)) return Outcome::failure(*e);
    auto list = std::get<std::vector<Shortcut>>(parsed);
    Outcome out = Outcome::success();
    c.app->run_on_main_sync([&] {
      std::string error;
      KeyGrabber* g = state->ensure(*c.app, error);
      if (!g) {
        out = Outcome::failure(error);
        return;
      }
      // All or nothing: a failure gives back what this call took.
      std::vector<const Shortcut*> taken;
      auto undo = [&] {
        std::lock_guard lock(state->mutex);
        for (auto* s : taken) {
          g->release(*s);
          state->held.erase(s->canonical);
        }
      };
      for (std::size_t i = 0; i < list.size(); ++i) {
        const Shortcut& s = list[i];
        bool mine;
        {
          std::lock_guard lock(state->mutex);
          mine = state->held.count(s.canonical) > 0;
        }
        if (mine) {
          undo();
          out = Outcome::failure("\"" + texts[i] + "\" is already registered");
          return;
        }
        std::string why = g->grab(s);
        if (!why.empty()) {
          undo();
          out = Outcome::failure("cannot register \"" + texts[i] + "\": " + why);
          return;
        }
        // Suspended, the combination is only checked now and taken at the resume.
        if (!state->suspended_by.empty()) g->release(s);
        std::lock_guard lock(state->mutex);
        state->held[s.canonical] = {s, texts[i], c.window, ++state->next_id};
        taken.push_back(&s);
      }
    });
    return out;
  };

  auto unreg = [state](Invocation& c) {
    std::vector<std::string> texts;
    if (auto e = read_arg(c, "shortcuts", texts)) return Outcome::failure(*e);
    auto parsed = parse_all(texts);
    if (auto* e = std::get_if<std::string>(&parsed)) return Outcome::failure(*e);
    auto list = std::get<std::vector<Shortcut>>(parsed);
    c.app->run_on_main_sync([&] {
      std::lock_guard lock(state->mutex);
      for (const auto& s : list) {
        if (!state->held.erase(s.canonical)) continue;
        if (state->grabber && state->suspended_by.empty()) state->grabber->release(s);
      }
    });
    return Outcome::success();
  };

  return make_plugin(
      "global-shortcut",
      {
          {"register", RunOn::Task, reg},
          {"unregister", RunOn::Task, unreg},
          {"is_registered", RunOn::Task,
           [state](Invocation& c) {
             std::string text;
             if (auto e = read_arg(c, "shortcut", text)) return Outcome::failure(*e);
             auto p = parse_shortcut(text);
             if (auto* e = std::get_if<std::string>(&p)) return Outcome::failure(*e);
             std::lock_guard lock(state->mutex);
             return Outcome::success(state->held.count(std::get<Shortcut>(p).canonical) > 0);
           }},
          // Inline, in the order the page sends them: a resume never overtakes its suspend.
          {"suspend", RunOn::Inline,
           [state](Invocation& c) {
             c.app->manage(state);
             state->suspend(c.window);
             return Outcome::success();
           }},
          {"resume", RunOn::Inline,
           [state](Invocation&) {
             state->resume();
             return Outcome::success();
           }},
      });
}

shell::WindowEventHandler global_shortcut_window_events() {
  return [](App& app, Window& w, WindowEvent& ev) {
    if (ev.kind != WindowEventKind::Blurred) return;
    // A window that loses the focus records no keys, whatever its page could still say.
    auto state = app.state<Shortcuts>();
    if (state && state->suspended_by == w.label()) state->resume();
  };
}

}  // namespace shell::modules
