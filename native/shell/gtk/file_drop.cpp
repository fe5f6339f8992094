#include "shell/gtk/file_drop.h"

#include <memory>
#include <sstream>

#include "shell/core/file_uri.h"

namespace shell::gtk {

namespace {

struct DropState {
  DropEmitter emit;
  bool inside = false;
  int x = 0, y = 0;
};

const NativeEvent kEnter{"drag://enter"};
const NativeEvent kOver{"drag://over"};
const NativeEvent kLeave{"drag://leave"};
const NativeEvent kDrop{"drag://drop"};

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

bool carries_files(GdkDragContext* context) {
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list_atom()) return true;
  return false;
}

Json position(GtkWidget* widget, int x, int y) {
  double s = gtk_widget_get_scale_factor(widget);
  return Json{{"x", x * s}, {"y", y * s}};
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, int x, int y, guint time, gpointer p) {
  if (!carries_files(context)) return FALSE;
  auto* st = static_cast<DropState*>(p);
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  st->x = x;
  st->y = y;
  if (!st->inside) {
    st->inside = true;
    st->emit(kEnter, Json{{"paths", Json::array()}, {"position", position(widget, x, y)}});
  }
  st->emit(kOver, Json{{"position", position(widget, x, y)}});
  return TRUE;
}

void on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer p) {
  if (!carries_files(context)) return;
  auto* st = static_cast<DropState*>(p);
  // GTK sends a leave right before a drop too; the drop handler reports the outcome.
  st->inside = false;
  g_signal_stop_emission_by_name(widget, "drag-leave");
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, int x, int y, guint time, gpointer p) {
  if (!carries_files(context)) return FALSE;
  auto* st = static_cast<DropState*>(p);
  st->x = x;
  st->y = y;
  gtk_drag_get_data(widget, context, uri_list_atom(), time);
  return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, int, int, GtkSelectionData* data, guint, guint time,
             gpointer p) {
  if (gtk_selection_data_get_target(data) != uri_list_atom()) return;
  auto* st = static_cast<DropState*>(p);
  const guchar* raw = gtk_selection_data_get_data(data);
  int len = gtk_selection_data_get_length(data);
  std::string text = raw && len > 0 ? std::string(reinterpret_cast<const char*>(raw), static_cast<size_t>(len)) : "";
  auto paths = paths_from_uri_list(text);
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  if (paths.empty()) {
    st->emit(kLeave, nullptr);
  } else {
    st->emit(kDrop, Json{{"paths", paths}, {"position", position(widget, st->x, st->y)}});
  }
}

}  // namespace

std::vector<std::string> paths_from_uri_list(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (auto path = shell::file_uri_to_path(line)) out.push_back(std::move(*path));
  }
  return out;
}

void install_file_drop(GtkWidget* webview, DropEmitter emit) {
  auto* st = new DropState{std::move(emit)};
  g_object_set_data_full(G_OBJECT(webview), "tervox-file-drop", st,
                         [](gpointer p) { delete static_cast<DropState*>(p); });
  g_signal_connect(webview, "drag-motion", G_CALLBACK(on_motion), st);
  g_signal_connect(webview, "drag-leave", G_CALLBACK(on_leave), st);
  g_signal_connect(webview, "drag-drop", G_CALLBACK(on_drop), st);
  g_signal_connect(webview, "drag-data-received", G_CALLBACK(on_data), st);
}

}  // namespace shell::gtk
