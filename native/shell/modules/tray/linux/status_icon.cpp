#include <gtk/gtk.h>

#include "menu_gtk.h"
#include "native_tray.h"
#include "pixbuf.h"

namespace shell::modules {

namespace {

constexpr const char* kDefaultIcon = "application-x-executable";

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

class StatusIcon final : public NativeTrayIcon {
 public:
  StatusIcon(App& app, const std::string& id, TrayClickHandler on_click) : app_(app), on_click_(std::move(on_click)) {
    icon_ = gtk_status_icon_new_from_icon_name(kDefaultIcon);
    gtk_status_icon_set_name(icon_, id.c_str());
    g_signal_connect(icon_, "button-press-event", G_CALLBACK(on_press), this);
  }
  ~StatusIcon() override {
    gtk_status_icon_set_visible(icon_, FALSE);
    g_signal_handlers_disconnect_matched(icon_, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, (gpointer)on_press, nullptr);
    g_object_unref(icon_);
  }

  void set_image(const std::shared_ptr<ImageResource>& image) override {
    if (!image) {
      gtk_status_icon_set_from_icon_name(icon_, kDefaultIcon);
      return;
    }
    GdkPixbuf* pb = image_to_pixbuf(*image);
    gtk_status_icon_set_from_pixbuf(icon_, pb);
    g_object_unref(pb);
  }
  void set_tooltip(const std::optional<std::string>& text) override {
    gtk_status_icon_set_tooltip_text(icon_, text ? text->c_str() : nullptr);
  }
  void set_title(const std::string& title) override { gtk_status_icon_set_title(icon_, title.c_str()); }
  void set_visible(bool visible) override { gtk_status_icon_set_visible(icon_, visible); }

 private:
  static gboolean on_press(GtkStatusIcon*, GdkEventButton* e, gpointer self) {
    auto* me = static_cast<StatusIcon*>(self);
    const char* button = e->button == 1 ? "Left" : e->button == 3 ? "Right" : e->button == 2 ? "Middle" : nullptr;
    if (!button) return FALSE;
    // GDK reports a double click as two presses and then a double press.
    const char* type = e->type == GDK_2BUTTON_PRESS ? "DoubleClick" : e->type == GDK_BUTTON_PRESS ? "Click" : nullptr;
    if (!type) return TRUE;
    GdkMonitor* m = gdk_display_get_monitor_at_point(gdk_display_get_default(), int(e->x_root), int(e->y_root));
    double s = m ? gdk_monitor_get_scale_factor(m) : 1;
    auto menu = me->on_click_(TrayClick{button, type, {e->x_root * s, e->y_root * s}});
    if (menu) {
      GtkWidget* w = build_gtk_menu(me->app_, menu);
      dispose_after_close(w);
      gtk_menu_popup_at_pointer(GTK_MENU(w), reinterpret_cast<GdkEvent*>(e));
    }
    return TRUE;
  }

  App& app_;
  TrayClickHandler on_click_;
  GtkStatusIcon* icon_ = nullptr;
};

G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace

std::unique_ptr<NativeTrayIcon> make_platform_tray_icon(App& app, const std::string& id, TrayClickHandler on_click) {
  return std::make_unique<StatusIcon>(app, id, std::move(on_click));
}

}  // namespace shell::modules
