#include "shell/gtk/gtk_app.h"
#include "shell/gtk/shell_app.h"

#include <jsc/jsc.h>

namespace shell::gtk {

void call_page_function(GtkShellApp& app, const std::string& label, const std::string& body, JsCallback done) {
  auto w = std::static_pointer_cast<GtkShellWindow>(app.window(label));
  if (!w) {
    done(false, "no window " + label);
    return;
  }
  auto* cb = new JsCallback(std::move(done));
  webkit_web_view_call_async_javascript_function(
      w->webview(), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* src, GAsyncResult* res, gpointer p) {
        std::unique_ptr<JsCallback> cb(static_cast<JsCallback*>(p));
        GError* err = nullptr;
        JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(src), res, &err);
        if (!v) {
          (*cb)(false, err ? err->message : "script failed");
          g_clear_error(&err);
          return;
        }
        g_autofree char* json = jsc_value_is_undefined(v) ? nullptr : jsc_value_to_json(v, 0);
        (*cb)(true, json ? json : "null");
        g_object_unref(v);
      },
      cb);
}

std::string describe_windows(GtkShellApp& app) {
  Json list = Json::array();
  for (auto& w : app.windows()) {
    const char* uri = webkit_web_view_get_uri(w->webview());
    list.push_back({{"label", w->label()},
                    {"xid", w->native_id()},
                    {"visible", w->is_visible()},
                    {"uri", uri ? uri : ""}});
  }
  return list.dump();
}

void request_exit(GtkShellApp& app, int code) { app.exit(code); }

}  // namespace shell::gtk
