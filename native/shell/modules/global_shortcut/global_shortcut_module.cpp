#include "global_shortcut_module.h"

#include <map>
#include <mutex>
#include <set>
#include <vector>
#include <variant>

#include "shell/core/app.h"
#include "shell/core/args.h"
#include "shell/core/log.h"

namespace shell::modules {

namespace {

const NativeEvent kEvent{"global-shortcut"};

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
  // By canonical form: the windows that registered the combination, in
  // order; the first hears the presses. Two settings rows may name one
  // combination: the window that held it keeps it, the other takes it over
  // when it gives it up, and the grab goes only with the last of them.
  std::map<std::string, std::vector<Registration>> held;
  std::int64_t next_id = 0;
  std::mutex mutex;  // guards `held` for queries off the main thread
  // The windows whose shortcut field records keys: while any does, the keys
  // are given back to the system so that the field can take them. Each
  // window's hold is its own and ends when the window loses the focus, is
  // hidden, its page ends or it resumes.
  std::set<std::string> suspended_by;
  bool watching_pages = false;

  bool suspended() const { return !suspended_by.empty(); }

  void suspend(const std::string& window) {
    if (!suspended() && grabber) {
      std::lock_guard lock(mutex);
      for (auto& [_, holders] : held) grabber->release(holders.front().shortcut);
    }
    suspended_by.insert(window);
  }

  // A combination taken by another program meanwhile is given up, so that
  // the page can register it again.
  void resume(const std::string& window) {
    if (!suspended_by.erase(window) || suspended()) return;
    if (!grabber) return;
    std::lock_guard lock(mutex);
    for (auto it = held.begin(); it != held.end();) {
      std::string why = grabber->grab(it->second.front().shortcut);
      if (why.empty()) {
        ++it;
        continue;
      }
      log_warn("global-shortcut", "\"" + it->second.back().text + "\" lost while shortcuts were suspended: " + why);
      it = held.erase(it);
    }
  }

  // Whether `window` is among the holders of that combination. Under `mutex`.
  bool holds(const std::string& canonical, const std::string& window) const {
    auto it = held.find(canonical);
    if (it == held.end()) return false;
    for (const auto& r : it->second)
      if (r.window == window) return true;
    return false;
  }

  // Ends this window's registration of the combination; the keys go back to
  // the system only when no other window holds it. Under `mutex`.
  void let_go(const Shortcut& s, const std::string& window) {
    auto it = held.find(s.canonical);
    if (it == held.end()) return;
    auto& holders = it->second;
    std::erase_if(holders, [&](const Registration& r) { return r.window == window; });
    if (!holders.empty()) return;
    held.erase(it);
    if (grabber && !suspended()) grabber->release(s);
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
              r = it->second.front();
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

  auto reg = [state](Invocation& c, const std::vector<std::string>& texts) {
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
        for (auto* s : taken) state->let_go(*s, c.window);
      };
      for (std::size_t i = 0; i < list.size(); ++i) {
        const Shortcut& s = list[i];
        bool mine, ours;
        {
          std::lock_guard lock(state->mutex);
          mine = state->holds(s.canonical, c.window);
          ours = state->held.count(s.canonical) > 0;
        }
        if (mine) {
          undo();
          out = Outcome::failure("\"" + texts[i] + "\" is already registered");
          return;
        }
        // Held by another window of ours: already grabbed, this window hears it from now on.
        if (!ours) {
          std::string why = g->grab(s);
          if (!why.empty()) {
            undo();
            out = Outcome::failure("cannot register \"" + texts[i] + "\": " + why);
            return;
          }
          // Suspended, the combination is only checked now and taken at the resume.
          if (state->suspended()) g->release(s);
        }
        std::lock_guard lock(state->mutex);
        state->held[s.canonical].push_back({s, texts[i], c.window, ++state->next_id});
        taken.push_back(&s);
      }
    });
    return out;
  };

  auto unreg = [state](Invocation& c, const std::vector<std::string>& texts) {
    auto parsed = parse_all(texts);
    if (auto* e = std::get_if<std::string>(&parsed)) return Outcome::failure(*e);
    auto list = std::get<std::vector<Shortcut>>(parsed);
    c.app->run_on_main_sync([&] {
      std::lock_guard lock(state->mutex);
      for (const auto& s : list) state->let_go(s, c.window);
    });
    return Outcome::success();
  };

  const auto shortcuts = arg<std::vector<std::string>>("shortcuts");
  return make_plugin(
      "global-shortcut",
      {
          {"register", RunOn::Task, takes(reg, shortcuts)},
          {"unregister", RunOn::Task, takes(unreg, shortcuts)},
          task_command(
              "is_registered",
              [state](const std::string& text) {
                auto p = parse_shortcut(text);
                if (auto* e = std::get_if<std::string>(&p)) return Outcome::failure(*e);
                std::lock_guard lock(state->mutex);
                return Outcome::success(state->held.count(std::get<Shortcut>(p).canonical) > 0);
              },
              arg<std::string>("shortcut")),
          // Inline, in the order the page sends them: a resume never overtakes its suspend.
          {"suspend", RunOn::Inline,
           takes([state](Invocation& c) {
             // Only the window the user types in records keys; any other
             // page asking would leave every shortcut dead.
             auto w = c.app->window(c.window);
             if (!w || !w->is_focused())
               return Outcome::failure("only the focused window may suspend the shortcuts");
             c.app->manage(state);
             if (!state->watching_pages) {
               state->watching_pages = true;
               c.app->on_page_ended([state](const std::string& window, std::uint64_t) { state->resume(window); });
             }
             state->suspend(c.window);
             return Outcome::success();
           })},
          {"resume", RunOn::Inline,
           takes([state](Invocation& c) {
             state->resume(c.window);
             return Outcome::success();
           })},
      });
}

shell::WindowEventHandler global_shortcut_window_events() {
  return [](App& app, Window& w, WindowEvent& ev) {
    if (ev.kind != WindowEventKind::Blurred && ev.kind != WindowEventKind::Hidden) return;
    // A window that loses the focus records no keys, whatever its page could still say.
    if (auto state = app.state<Shortcuts>()) state->resume(w.label());
  };
}

}  // namespace shell::modules
