#include "drag_module.h"

#include <gtk/gtk.h>

#include "shell/core/app.h"
#include "shell/core/args.h"
#include "uri_list.h"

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

}  // namespace

shell::Plugin drag_module() {
  return make_plugin(
      "drag", {
                  {"start_drag", RunOn::Task,
                   [](Invocation& c) {
                     std::vector<std::string> items;
                     std::string icon;
                     if (auto e = read_arg(c, "item", items)) return Outcome::failure(*e);
                     if (auto e = read_arg(c, "icon", icon)) return Outcome::failure(*e);
                     if (items.empty()) return Outcome::failure("nothing to drag");
                     std::vector<std::string> uris;
                     if (auto e = file_uris(items, uris)) return Outcome::failure(*e);
                     for (const auto& p : items)
                       if (!g_file_test(p.c_str(), G_FILE_TEST_EXISTS)) return Outcome::failure("no such file: " + p);
                     Outcome out = Outcome::success();
                     c.app->run_on_main_sync([&] {
                       auto w = c.app->window(c.window);
                       if (!w || !w->toolkit_window()) {
                         out = Outcome::failure("window not found: " + c.window);
                         return;
                       }
                       DragSource& s = source();
                       s.uris = uris;
                       GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
                       gtk_target_list_add_uri_targets(targets, 0);
                       GdkDragContext* ctx =
                           gtk_drag_begin_with_coordinates(s.widget, targets, GDK_ACTION_COPY, 1, nullptr, -1, -1);
                       gtk_target_list_unref(targets);
                       if (!ctx) {
                         out = Outcome::failure("cannot start a drag: no mouse button is held");
                         return;
                       }
                       GdkPixbuf* pb = gdk_pixbuf_new_from_file_at_scale(icon.c_str(), 96, 96, TRUE, nullptr);
                       if (pb) {
                         gtk_drag_set_icon_pixbuf(ctx, pb, gdk_pixbuf_get_width(pb) / 2, gdk_pixbuf_get_height(pb) / 2);
                         g_object_unref(pb);
                       } else {
                         gtk_drag_set_icon_default(ctx);
                       }
                     });
                     return out;
                   }},
              });
}

}  // namespace shell::modules
