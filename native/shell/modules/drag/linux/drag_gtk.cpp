#include <gtk/gtk.h>

#include "native_drag.h"
#include "shell/core/app.h"
#include "shell/gtk/toolkit_window.h"

namespace shell::modules {

namespace {

struct DragSource {
  GtkWidget* widget = nullptr;  // a widget of our own, so the page's drag handlers stay out
  std::vector<std::string> uris;
};

DragSource& source() {
  static DragSource s;
  if (!s.widget) {
    s.widget = gtk_invisible_new();
    gtk_widget_realize(s.widget);
    g_signal_connect(s.widget, "drag-data-get",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
                       std::vector<gchar*> list;
                       for (auto& u : source().uris) list.push_back(u.data());
                       list.push_back(nullptr);
                       gtk_selection_data_set_uris(data, list.data());
                     }),
                     nullptr);
  }
  return s;
}

class GtkDrag final : public NativeDrag {
 public:
  std::string start(App& app, const std::string& window, const std::vector<std::string>& uris,
                    const std::string& icon) override {
    auto w = app.window(window);
    if (!w || !gtk::toplevel_of(*w)) return "window not found: " + window;
    DragSource& s = source();
    s.uris = uris;
    GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add_uri_targets(targets, 0);
    GdkDragContext* ctx = gtk_drag_begin_with_coordinates(s.widget, targets, GDK_ACTION_COPY, 1, nullptr, -1, -1);
    gtk_target_list_unref(targets);
    if (!ctx) return "cannot start a drag: no mouse button is held";
    GdkPixbuf* pb = gdk_pixbuf_new_from_file_at_scale(icon.c_str(), 96, 96, TRUE, nullptr);
    if (pb) {
      gtk_drag_set_icon_pixbuf(ctx, pb, gdk_pixbuf_get_width(pb) / 2, gdk_pixbuf_get_height(pb) / 2);
      g_object_unref(pb);
    } else {
      gtk_drag_set_icon_default(ctx);
    }
    return {};
  }
};

}  // namespace

std::shared_ptr<NativeDrag> platform_drag() { return std::make_shared<GtkDrag>(); }

}  // namespace shell::modules
