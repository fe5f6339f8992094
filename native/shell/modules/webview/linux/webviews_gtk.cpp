#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "native_webviews.h"
#include "shell/gtk/toolkit_window.h"

namespace shell::modules {

namespace {

GtkWidget* view_of(const Window& w) { return gtk::webview_of(w); }

class WebKitWebviews final : public NativeWebviews {
 public:
  bool has_webview(const Window& w) override { return view_of(w) != nullptr; }
  Point position(const Window& w) override {
    GtkWidget* view = view_of(w);
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(view, gtk_widget_get_toplevel(view), 0, 0, &x, &y);
    double s = w.scale_factor();
    return {x * s, y * s};
  }
  Size size(const Window& w) override {
    GtkWidget* view = view_of(w);
    double s = w.scale_factor();
    return {gtk_widget_get_allocated_width(view) * s, gtk_widget_get_allocated_height(view) * s};
  }
  std::string toggle_devtools(const Window& w) override {
    WebKitWebView* wv = WEBKIT_WEB_VIEW(view_of(w));
    if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(wv)))
      return "developer tools are turned off in this build";
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(wv);
    if (webkit_web_inspector_get_web_view(inspector))
      webkit_web_inspector_close(inspector);
    else
      webkit_web_inspector_show(inspector);
    return {};
  }
};

}  // namespace

std::shared_ptr<NativeWebviews> platform_webviews() { return std::make_shared<WebKitWebviews>(); }

}  // namespace shell::modules
