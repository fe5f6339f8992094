#include "webview_module.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/core/app.h"
#include "shell/core/args.h"

namespace shell::modules {

namespace {

// The webview a call names (`label`, else the caller's), on the main thread.
template <class Fn>
Outcome with_webview(Invocation& c, Fn fn) {
  std::optional<std::string> label;
  if (auto e = read_optional_arg(c, "label", label)) return Outcome::failure(*e);
  std::string target = label.value_or(c.webview.empty() ? c.window : c.webview);
  Outcome out;
  c.app->run_on_main_sync([&] {
    auto w = c.app->window(target);
    GtkWidget* view = w ? static_cast<GtkWidget*>(w->toolkit_webview()) : nullptr;
    if (!view) {
      out = Outcome::failure("webview not found: " + target);
      return;
    }
    out = fn(*w, view);
  });
  return out;
}

}  // namespace

shell::Plugin webview_module() {
  return make_plugin(
      "webview",
      {
          {"get_all_webviews", RunOn::Task,
           [](Invocation& c) {
             Json list = Json::array();
             c.app->run_on_main_sync([&] {
               for (const auto& l : c.app->window_labels()) list.push_back(Json{{"label", l}, {"windowLabel", l}});
             });
             return Outcome::success(list);
           }},
          {"webview_position", RunOn::Task,
           [](Invocation& c) {
             return with_webview(c, [](Window& w, GtkWidget* view) {
               int x = 0, y = 0;
               GtkWidget* top = gtk_widget_get_toplevel(view);
               gtk_widget_translate_coordinates(view, top, 0, 0, &x, &y);
               double s = w.scale_factor();
               return Outcome::success(Json{{"x", x * s}, {"y", y * s}});
             });
           }},
          {"webview_size", RunOn::Task,
           [](Invocation& c) {
             return with_webview(c, [](Window& w, GtkWidget* view) {
               double s = w.scale_factor();
               return Outcome::success(
                   Json{{"width", gtk_widget_get_allocated_width(view) * s}, {"height", gtk_widget_get_allocated_height(view) * s}});
             });
           }},
          {"internal_toggle_devtools", RunOn::Task,
           [](Invocation& c) {
             return with_webview(c, [](Window&, GtkWidget* view) {
               WebKitWebView* wv = WEBKIT_WEB_VIEW(view);
               if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(wv)))
                 return Outcome::failure("developer tools are turned off in this build");
               WebKitWebInspector* inspector = webkit_web_view_get_inspector(wv);
               if (webkit_web_inspector_get_web_view(inspector))
                 webkit_web_inspector_close(inspector);
               else
                 webkit_web_inspector_show(inspector);
               return Outcome::success();
             });
           }},
      });
}

}  // namespace shell::modules
