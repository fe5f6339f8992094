#include "plugins/window/window_plugin.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "native_desktop.h"
#include "plugins/window/panel_placement.h"
#include "shell/core/args.h"

namespace {

using shell::Invocation;
using shell::Outcome;

// The list's own event for going back to its top.
constexpr const char* kBackTopEvent = "activate-back-top";

// Placements the pages gave for their windows' toggles, by window label.
struct TogglePlacements {
  std::mutex mutex;
  std::map<std::string, PanelPlacement> by_label;
};

std::shared_ptr<TogglePlacements> placements(shell::App& app) { return app.state_or_make<TogglePlacements>(); }

Outcome set_toggle_placement_body(Invocation& call) {
  PanelPlacement p;
  if (auto e = shell::read_arg(call, "style", p.style)) return Outcome::failure(*e);
  if (auto e = shell::read_arg(call, "position", p.position)) return Outcome::failure(*e);
  if (auto e = shell::read_arg(call, "backTop", p.back_top)) return Outcome::failure(*e);
  auto all = placements(*call.app);
  std::lock_guard lock(all->mutex);
  all->by_label[call.window] = p;
  return Outcome::success();
}


// Runs `op` on the calling window on the main thread. A page that is not the
// only one of its window has no calling window; then the call is refused.
Outcome with_calling_window(Invocation& call, const std::function<void(shell::Window&)>& op) {
  shell::App& app = *call.app;
  bool found = false;
  app.run_on_main_sync([&] {
    auto w = app.window(call.window);
    if (!w) return;
    found = true;
    op(*w);
  });
  if (!found) return Outcome::failure("window not found");
  return Outcome::success();
}

Outcome show_window_body(Invocation& call) {
  return with_calling_window(call, [](shell::Window& w) { show_and_focus(w); });
}

// With `ifBlurred`, only a window that lost the focus after it was last
// shown is hidden: the page's answer to a loss of focus may come after the
// window was shown again. The answer says whether the window was hidden.
Outcome hide_window_body(Invocation& call) {
  std::optional<bool> if_blurred;
  if (auto e = shell::read_optional_arg(call, "ifBlurred", if_blurred)) return Outcome::failure(*e);
  bool hidden = false;
  Outcome o = with_calling_window(call, [&](shell::Window& w) {
    if (if_blurred.value_or(false) && !w.lost_focus_since_shown()) return;
    (void)w.hide();
    hidden = true;
  });
  if (!o.ok) return o;
  return Outcome::success(hidden);
}

Outcome show_taskbar_icon_body(Invocation& call) {
  // The window is looked up first, then the argument read, as the frame
  // takes injected values before arguments.
  bool show = false;
  std::optional<std::string> bad;
  Outcome o = with_calling_window(call, [&](shell::Window& w) {
    bad = shell::read_arg(call, "show", show);
    if (!bad) (void)w.set_skip_taskbar(!show);
  });
  if (!o.ok) return o;
  if (bad) return Outcome::failure(*bad);
  return Outcome::success();
}

}  // namespace

shell::Json toggle_window(shell::App& app, shell::modules::NativeDesktop& desktop, const std::string& label) {
  PanelPlacement placement;
  {
    auto all = placements(app);
    std::lock_guard lock(all->mutex);
    auto it = all->by_label.find(label);
    if (it == all->by_label.end()) return nullptr;
    placement = it->second;
  }
  auto w = app.window(label);
  if (!w) return nullptr;
  if (w->is_visible()) {
    (void)w->hide();
    return shell::Json{{"shown", false}};
  }
  auto cursor = desktop.cursor_position();
  if (cursor) {
    auto monitors = desktop.monitors();
    shell::Point at = w->outer_position();
    shell::Size outer = w->outer_size(), inner = w->inner_size();
    auto current = shell::modules::monitor_for_rect(monitors, {at.x, at.y, outer.width, outer.height});
    // A window that has never been framed reports its client area as its outer size.
    shell::Size framed{std::max(inner.width, outer.width), std::max(inner.height, outer.height)};
    auto spot = place_panel(placement, monitors, desktop.primary_monitor(), *cursor, framed,
                            current ? std::optional<double>(monitors[*current].scale) : std::nullopt,
                            w->scale_factor());
    if (spot) {
      if (spot->size) (void)w->set_size(*spot->size);
      (void)w->set_position(spot->position);
    }
  }
  // Heard before the window is shown, so the first frame shown is the top.
  if (placement.back_top) app.emit_to(label, kBackTopEvent, nullptr);
  show_and_focus(*w);
  return shell::Json{{"shown", true}};
}

void show_and_focus(shell::Window& window) {
  (void)window.show();
  (void)window.unminimize();
  (void)window.focus();
}

void show_window_by_label(shell::App& app, const std::string& label) {
  // Window handles are only touched on the main thread, so the lookup waits
  // for it too; a label with no window does nothing.
  app.run_on_main([&app, label] {
    if (auto w = app.window(label)) show_and_focus(*w);
  });
}

void show_main_window(shell::App& app) { show_window_by_label(app, MAIN_WINDOW_LABEL); }

// Inline: the bodies work on the main thread, where the calls arrive.
shell::Plugin window_plugin() {
  return shell::make_plugin("mor-window", {
      {"show_window", shell::RunOn::Inline, show_window_body},
      {"hide_window", shell::RunOn::Inline, hide_window_body},
      {"show_taskbar_icon", shell::RunOn::Inline, show_taskbar_icon_body},
      {"set_toggle_placement", shell::RunOn::Inline, set_toggle_placement_body},
  });
}
