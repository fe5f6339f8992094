#include "window_module.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "monitor_math.h"
#include "native_desktop.h"
#include "shell/core/app.h"
#include "shell/core/args.h"

namespace shell::modules {

namespace {

const NativeEvent kMoved{"window://moved"};
const NativeEvent kResized{"window://resized"};
const NativeEvent kFocus{"window://focus"};
const NativeEvent kBlur{"window://blur"};
const NativeEvent kThemeChanged{"window://theme-changed"};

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

using Desktop = std::shared_ptr<NativeDesktop>;

// The argument specs of the window commands.

// "label": the window a call names, else the caller's.
struct TargetArg {
  using type = std::string;
  std::optional<std::string> read(const Invocation& c, std::string& out) const {
    std::optional<std::string> label;
    if (auto e = read_optional_arg(c, "label", label)) return e;
    out = label.value_or(c.window);
    return std::nullopt;
  }
  void declare(std::vector<ArgDecl>& out) const { out.push_back({"label", "string", true}); }
};

// "theme": "light", "dark", or null to follow the desktop.
struct ThemeArg {
  using type = std::optional<std::string>;
  std::optional<std::string> read(const Invocation& c, std::optional<std::string>& out) const {
    Json theme;
    if (auto e = read_arg(c, "theme", theme)) return e;
    if (!theme.is_null() && theme != "light" && theme != "dark")
      return args_error(c.command, "theme", type_mismatch_detail(theme, "\"light\", \"dark\" or null"));
    if (!theme.is_null()) out = theme.get<std::string>();
    return std::nullopt;
  }
  void declare(std::vector<ArgDecl>& out) const { out.push_back({"theme", "any", false}); }
};

// "width" and "height", both above zero.
struct SizeArg {
  using type = Size;
  std::optional<std::string> read(const Invocation& c, Size& out) const {
    if (auto e = read_arg(c, "width", out.width)) return e;
    if (auto e = read_arg(c, "height", out.height)) return e;
    if (out.width <= 0 || out.height <= 0) return std::string("window size must be positive");
    return std::nullopt;
  }
  void declare(std::vector<ArgDecl>& out) const {
    out.push_back({"width", "number", false});
    out.push_back({"height", "number", false});
  }
};

const auto kX = arg<double>("x");
const auto kY = arg<double>("y");

// Once its arguments are read, `body(call, values...)` runs on the main thread.
template <class Body, class... Specs>
Command main_command(std::string name, Body body, Specs... specs) {
  auto on_main = [body](Invocation& c, const typename Specs::type&... values) {
    Outcome out;
    c.app->run_on_main_sync([&] { out = body(c, values...); });
    return out;
  };
  return {std::move(name), RunOn::Inline, takes(on_main, specs...)};
}

// A command on the window a call names: its own arguments are read first,
// then "label", and `body(call, window, values...)` runs on the main thread.
template <class Body, class... Specs>
Command window_command(std::string name, Body body, Specs... specs) {
  auto on_window = [body](Invocation& c, const typename Specs::type&... values, const std::string& target) {
    Outcome out;
    c.app->run_on_main_sync([&] {
      auto w = c.app->window(target);
      if (!w) {
        out = Outcome::failure("window not found: " + target);
        return;
      }
      out = body(c, *w, values...);
    });
    return out;
  };
  return {std::move(name), RunOn::Inline, takes(on_window, specs..., TargetArg{})};
}

// A command that answers one fact of the window a call names.
template <class Fact>
Command window_query(std::string name, Fact fact) {
  return window_command(std::move(name), [fact](Invocation&, Window& w) { return Outcome::success(fact(w)); });
}

// The bodies.

Outcome available_monitors(const Desktop& desktop, Invocation&) {
  Json list = Json::array();
  for (auto& m : desktop->monitors()) list.push_back(monitor_json(m));
  return Outcome::success(list);
}

Outcome primary_monitor(const Desktop& desktop, Invocation&) {
  auto p = desktop->primary_monitor();
  return Outcome::success(p ? monitor_json(*p) : Json(nullptr));
}

Outcome monitor_from_point(const Desktop& desktop, Invocation&, double x, double y) {
  auto all = desktop->monitors();
  auto i = monitor_at(all, x, y);
  return Outcome::success(i ? monitor_json(all[*i]) : Json(nullptr));
}

Outcome cursor_position(const Desktop& desktop, Invocation&) {
  auto p = desktop->cursor_position();
  if (!p) return Outcome::failure("no pointer device");
  return Outcome::success(point_json(*p));
}

Outcome get_all_windows(Invocation& c) {
  Json labels = Json::array();
  for (auto& l : c.app->window_labels()) labels.push_back(l);
  return Outcome::success(labels);
}

Outcome current_monitor(const Desktop& desktop, Invocation&, Window& w) {
  return Outcome::success(window_monitor(*desktop, w));
}

Outcome theme(const Desktop& desktop, Invocation& c, Window& w) {
  return Outcome::success(effective_theme(*desktop, *c.app, w.label()));
}

Outcome set_theme(const Desktop& desktop, Invocation& c, Window& w, const std::optional<std::string>& theme) {
  std::string before = effective_theme(*desktop, *c.app, w.label());
  auto o = overrides(*c.app);
  {
    std::lock_guard lock(o->mutex);
    if (!theme)
      o->by_label.erase(w.label());
    else
      o->by_label[w.label()] = *theme;
  }
  std::string after = effective_theme(*desktop, *c.app, w.label());
  if (after != before) c.app->emit_to(w.label(), kThemeChanged, after);
  return Outcome::success();
}

Outcome set_title(Invocation&, Window& w, const std::string& title) {
  w.set_title(title);
  return Outcome::success();
}

Outcome set_position(Invocation&, Window& w, double x, double y) {
  w.set_position({x, y});
  return Outcome::success();
}

// The size comes in physical pixels; the window takes logical ones.
Outcome set_size(Invocation&, Window& w, const Size& size) {
  double s = w.scale_factor() > 0 ? w.scale_factor() : 1;
  w.set_size({size.width / s, size.height / s});
  return Outcome::success();
}

Outcome center(Invocation&, Window& w) {
  w.center();
  return Outcome::success();
}

Outcome start_dragging(Invocation&, Window& w) {
  w.start_dragging();
  return Outcome::success();
}

}  // namespace

// Every body works on the main thread, where the pages' calls arrive, so the
// commands run inline: a worker would only wait for the main thread, and the
// panel waits for these before it shows.
shell::Plugin window_module(std::shared_ptr<NativeDesktop> desktop) {
  return make_plugin(
      "window",
      {
          main_command("available_monitors", std::bind_front(available_monitors, desktop)),
          main_command("primary_monitor", std::bind_front(primary_monitor, desktop)),
          main_command("monitor_from_point", std::bind_front(monitor_from_point, desktop), kX, kY),
          main_command("cursor_position", std::bind_front(cursor_position, desktop)),
          main_command("get_all_windows", get_all_windows),
          window_command("current_monitor", std::bind_front(current_monitor, desktop)),
          window_query("inner_position", [](Window& w) { return point_json(w.inner_position()); }),
          window_query("outer_position", [](Window& w) { return point_json(w.outer_position()); }),
          window_query("inner_size", [](Window& w) { return size_json(w.inner_size()); }),
          window_query("outer_size", [](Window& w) { return size_json(w.outer_size()); }),
          window_query("scale_factor", [](Window& w) { return Json(w.scale_factor()); }),
          window_query("title", [](Window& w) { return Json(w.title()); }),
          window_query("is_focused", [](Window& w) { return Json(w.is_focused()); }),
          window_query("is_visible", [](Window& w) { return Json(w.is_visible()); }),
          window_query("is_minimized", [](Window& w) { return Json(w.is_minimized()); }),
          window_query("is_maximized", [](Window& w) { return Json(w.is_maximized()); }),
          window_query("is_fullscreen", [](Window& w) { return Json(w.is_fullscreen()); }),
          window_query("is_decorated", [](Window& w) { return Json(w.is_decorated()); }),
          window_query("is_resizable", [](Window& w) { return Json(w.is_resizable()); }),
          window_query("is_closable", [](Window& w) { return Json(w.is_closable()); }),
          window_query("is_maximizable", [](Window& w) { return Json(w.is_maximizable()); }),
          window_query("is_minimizable", [](Window& w) { return Json(w.is_minimizable()); }),
          window_query("is_enabled", [](Window& w) { return Json(w.is_enabled()); }),
          window_command("theme", std::bind_front(theme, desktop)),
          window_command("set_theme", std::bind_front(set_theme, desktop), ThemeArg{}),
          window_command("set_title", set_title, arg<std::string>("title")),
          window_command("set_position", set_position, kX, kY),
          window_command("set_size", set_size, SizeArg{}),
          window_command("center", center),
          window_command("start_dragging", start_dragging),
      });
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
      case WindowEventKind::Hidden:
        break;
    }
  };
}

}  // namespace shell::modules
