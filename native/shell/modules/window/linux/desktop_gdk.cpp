#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include "native_desktop.h"

namespace shell::modules {

namespace {

std::string system_theme() {
  GtkSettings* gs = gtk_settings_get_default();
  if (!gs) return "light";
  gboolean prefer_dark = FALSE;
  g_autofree char* name = nullptr;
  g_object_get(gs, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
  if (prefer_dark) return "dark";
  if (name) {
    g_autofree char* lower = g_ascii_strdown(name, -1);
    if (g_str_has_suffix(lower, "-dark") || g_str_has_suffix(lower, ":dark")) return "dark";
  }
  return "light";
}

std::vector<MonitorInfo> monitors() {
  std::vector<MonitorInfo> list;
  GdkDisplay* d = gdk_display_get_default();
  if (!d) return list;
  int n = gdk_display_get_n_monitors(d);
  for (int i = 0; i < n; ++i) {
    GdkMonitor* m = gdk_display_get_monitor(d, i);
    GdkRectangle g, w;
    gdk_monitor_get_geometry(m, &g);
    gdk_monitor_get_workarea(m, &w);
    const char* model = gdk_monitor_get_model(m);
    list.push_back(make_monitor(model ? model : "", {double(g.x), double(g.y), double(g.width), double(g.height)},
                                {double(w.x), double(w.y), double(w.width), double(w.height)},
                                gdk_monitor_get_scale_factor(m)));
  }
  return list;
}

std::optional<MonitorInfo> primary() {
  GdkDisplay* d = gdk_display_get_default();
  if (!d) return std::nullopt;
  GdkMonitor* p = gdk_display_get_primary_monitor(d);
  auto all = monitors();
  if (all.empty()) return std::nullopt;
  if (!p) return all.front();
  for (int i = 0; i < gdk_display_get_n_monitors(d); ++i)
    if (gdk_display_get_monitor(d, i) == p && i < int(all.size())) return all[i];
  return all.front();
}

class GdkDesktop final : public NativeDesktop {
 public:
  std::vector<MonitorInfo> monitors() override { return shell::modules::monitors(); }
  std::optional<MonitorInfo> primary_monitor() override { return primary(); }
  std::optional<Point> cursor_position() override {
    GdkDisplay* d = gdk_display_get_default();
    GdkSeat* seat = d ? gdk_display_get_default_seat(d) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return std::nullopt;
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    GdkMonitor* m = gdk_display_get_monitor_at_point(d, x, y);
    double s = m ? gdk_monitor_get_scale_factor(m) : 1;
    return Point{x * s, y * s};
  }
  std::string theme() override { return system_theme(); }
};

}  // namespace

std::shared_ptr<NativeDesktop> platform_desktop() { return std::make_shared<GdkDesktop>(); }

}  // namespace shell::modules
