#include "window_module.h"

#include <map>
#include <mutex>
#include <optional>

#include "monitor_math.h"
#include "native_desktop.h"
#include "shell/core/app.h"
#include "shell/core/args.h"

namespace shell::modules {

namespace {

constexpr const char* kMoved = "window://moved";
constexpr const char* kResized = "window://resized";
constexpr const char* kFocus = "window://focus";
constexpr const char* kBlur = "window://blur";
constexpr const char* kThemeChanged = "window://theme-changed";

// Themes that pages set on their windows; a window without one follows the desktop.
struct ThemeOverrides {
  std::mutex mutex;
  std::map<std::string, std::string> by_label;

  std::optional<std::string> get(const std::string& label) {
    std::lock_guard lock(mutex);
    auto it = by_label.find(label);
    if (it == by_label.end()) return std::nullopt;
    return it->second;
  }
};

std::shared_ptr<ThemeOverrides> overrides(App& app) { return app.state_or_make<ThemeOverrides>(); }

Json point_json(Point p) { return Json{{"x", p.x}, {"y", p.y}}; }
Json size_json(Size s) { return Json{{"width", s.width}, {"height", s.height}}; }

// The window a call names (`label`, else the caller's), handed to `fn` on the main thread.
template <class Fn>
Outcome with_window(Invocation& c, Fn fn) {
  std::optional<std::string> label;
  if (auto e = read_optional_arg(c, "label", label)) return Outcome::failure(*e);
  std::string target = label.value_or(c.window);
  Outcome out;
  c.app->run_on_main_sync([&] {
    auto w = c.app->window(target);
    if (!w) {
      out = Outcome::failure("window not found: " + target);
      return;
    }
    out = fn(*w);
  });
  return out;
}

template <class Fn>
Command query(std::string name, Fn fn) {
  return {std::move(name), RunOn::Inline, [fn](Invocation& c) {
            return with_window(c, [&](Window& w) { return Outcome::success(fn(w)); });
          }};
}

Outcome on_main(Invocation& c, const std::function<Outcome()>& fn) {
  Outcome out;
  c.app->run_on_main_sync([&] { out = fn(); });
  return out;
}

Json window_monitor(NativeDesktop& desktop, Window& w) {
  auto all = desktop.monitors();
  Point p = w.outer_position();
  Size s = w.outer_size();
  auto i = monitor_for_rect(all, {p.x, p.y, s.width, s.height});
  return i ? monitor_json(all[*i]) : Json(nullptr);
}

std::string effective_theme(NativeDesktop& desktop, App& app, const std::string& label) {
  auto own = overrides(app)->get(label);
  return own ? *own : desktop.theme();
}

}  // namespace

// Every body works on the main thread, where the pages' calls arrive, so the
// commands run inline: a worker would only wait for the main thread, and the
// panel waits for these before it shows.
shell::Plugin window_module(std::shared_ptr<NativeDesktop> desktop) {
  std::vector<Command> commands = {
      {"available_monitors", RunOn::Inline,
       [desktop](Invocation& c) {
         return on_main(c, [&] {
           Json list = Json::array();
           for (auto& m : desktop->monitors()) list.push_back(monitor_json(m));
           return Outcome::success(list);
         });
       }},
      {"primary_monitor", RunOn::Inline,
       [desktop](Invocation& c) {
         return on_main(c, [&] {
           auto p = desktop->primary_monitor();
           return Outcome::success(p ? monitor_json(*p) : Json(nullptr));
         });
       }},
      {"monitor_from_point", RunOn::Inline,
       [desktop](Invocation& c) {
         double x = 0, y = 0;
         if (auto e = read_arg(c, "x", x)) return Outcome::failure(*e);
         if (auto e = read_arg(c, "y", y)) return Outcome::failure(*e);
         return on_main(c, [&] {
           auto all = desktop->monitors();
           auto i = monitor_at(all, x, y);
           return Outcome::success(i ? monitor_json(all[*i]) : Json(nullptr));
         });
       }},
      {"cursor_position", RunOn::Inline,
       [desktop](Invocation& c) {
         return on_main(c, [&] {
           auto p = desktop->cursor_position();
           if (!p) return Outcome::failure("no pointer device");
           return Outcome::success(point_json(*p));
         });
       }},
      {"get_all_windows", RunOn::Inline,
       [](Invocation& c) {
         Json labels = Json::array();
         c.app->run_on_main_sync([&] {
           for (auto& l : c.app->window_labels()) labels.push_back(l);
         });
         return Outcome::success(labels);
       }},
      {"current_monitor", RunOn::Inline,
       [desktop](Invocation& c) {
         return with_window(c, [&](Window& w) { return Outcome::success(window_monitor(*desktop, w)); });
       }},
      query("inner_position", [](Window& w) { return point_json(w.inner_position()); }),
      query("outer_position", [](Window& w) { return point_json(w.outer_position()); }),
      query("inner_size", [](Window& w) { return size_json(w.inner_size()); }),
      query("outer_size", [](Window& w) { return size_json(w.outer_size()); }),
      query("scale_factor", [](Window& w) { return Json(w.scale_factor()); }),
      query("title", [](Window& w) { return Json(w.title()); }),
      query("is_focused", [](Window& w) { return Json(w.is_focused()); }),
      query("is_visible", [](Window& w) { return Json(w.is_visible()); }),
      query("is_minimized", [](Window& w) { return Json(w.is_minimized()); }),
      query("is_maximized", [](Window& w) { return Json(w.is_maximized()); }),
      query("is_fullscreen", [](Window& w) { return Json(w.is_fullscreen()); }),
      query("is_decorated", [](Window& w) { return Json(w.is_decorated()); }),
      query("is_resizable", [](Window& w) { return Json(w.is_resizable()); }),
      query("is_closable", [](Window& w) { return Json(w.is_closable()); }),
      query("is_maximizable", [](Window& w) { return Json(w.is_maximizable()); }),
      query("is_minimizable", [](Window& w) { return Json(w.is_minimizable()); }),
      query("is_enabled", [](Window& w) { return Json(w.is_enabled()); }),
      {"theme", RunOn::Inline,
       [desktop](Invocation& c) {
         return with_window(c, [&](Window& w) { return Outcome::success(effective_theme(*desktop, *c.app, w.label())); });
       }},
      {"set_theme", RunOn::Inline,
       [desktop](Invocation& c) {
         Json theme;
         if (auto e = read_arg(c, "theme", theme)) return Outcome::failure(*e);
         if (!theme.is_null() && theme != "light" && theme != "dark")
           return Outcome::failure(args_error(c.command, "theme", type_mismatch_detail(theme, "\"light\", \"dark\" or null")));
         return with_window(c, [&](Window& w) {
           std::string before = effective_theme(*desktop, *c.app, w.label());
           auto o = overrides(*c.app);
           {
             std::lock_guard lock(o->mutex);
             if (theme.is_null())
               o->by_label.erase(w.label());
             else
               o->by_label[w.label()] = theme.get<std::string>();
           }
           std::string after = effective_theme(*desktop, *c.app, w.label());
           if (after != before) c.app->emit_to(w.label(), kThemeChanged, after);
           return Outcome::success();
         });
       }},
      {"set_title", RunOn::Inline,
       [](Invocation& c) {
         std::string title;
         if (auto e = read_arg(c, "title", title)) return Outcome::failure(*e);
         return with_window(c, [&](Window& w) {
           w.set_title(title);
           return Outcome::success();
         });
       }},
      {"set_position", RunOn::Inline,
       [](Invocation& c) {
         double x = 0, y = 0;
         if (auto e = read_arg(c, "x", x)) return Outcome::failure(*e);
         if (auto e = read_arg(c, "y", y)) return Outcome::failure(*e);
         return with_window(c, [&](Window& w) {
           w.set_position({x, y});
           return Outcome::success();
         });
       }},
      {"set_size", RunOn::Inline,
       [](Invocation& c) {
         double width = 0, height = 0;
         if (auto e = read_arg(c, "width", width)) return Outcome::failure(*e);
         if (auto e = read_arg(c, "height", height)) return Outcome::failure(*e);
         if (width <= 0 || height <= 0) return Outcome::failure("window size must be positive");
         return with_window(c, [&](Window& w) {
           double s = w.scale_factor() > 0 ? w.scale_factor() : 1;
           w.set_size({width / s, height / s});
           return Outcome::success();
         });
       }},
      {"center", RunOn::Inline,
       [](Invocation& c) {
         return with_window(c, [](Window& w) {
           w.center();
           return Outcome::success();
         });
       }},
      {"start_dragging", RunOn::Inline,
       [](Invocation& c) {
         return with_window(c, [](Window& w) {
           w.start_dragging();
           return Outcome::success();
         });
       }},
  };
  return make_plugin("window", std::move(commands));
}

shell::WindowEventHandler window_event_handler() {
  return [](App& app, Window& w, WindowEvent& ev) {
    switch (ev.kind) {
      case WindowEventKind::Moved:
        app.emit_to(w.label(), kMoved,
                    Json{{"type", "Physical"}, {"x", ev.payload.value("x", 0.0)}, {"y", ev.payload.value("y", 0.0)}});
        break;
      case WindowEventKind::Resized:
        app.emit_to(w.label(), kResized,
                    Json{{"type", "Physical"},
                         {"width", ev.payload.value("width", 0.0)},
                         {"height", ev.payload.value("height", 0.0)}});
        break;
      case WindowEventKind::Focused:
        app.emit_to(w.label(), kFocus, true);
        break;
      case WindowEventKind::Blurred:
        app.emit_to(w.label(), kBlur, false);
        break;
      case WindowEventKind::ThemeChanged:
        // A window with a theme of its own does not follow the desktop.
        if (!overrides(app)->get(w.label())) app.emit_to(w.label(), kThemeChanged, ev.payload);
        break;
      case WindowEventKind::CloseRequested:
        break;
    }
  };
}

}  // namespace shell::modules
