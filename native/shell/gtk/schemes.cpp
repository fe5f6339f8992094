#include "shell/gtk/schemes.h"
#include "shell/gtk/asset_files.h"
#include "shell/gtk/shell_app.h"

#include "shell/core/assets.h"
#include "shell/core/content_policy.h"
#include "shell/core/log.h"
#include "shell/scope/checks.h"

namespace shell::gtk {

namespace {

void finish_with_error(WebKitURISchemeRequest* request, int code, const std::string& message) {
  GError* err = g_error_new_literal(G_IO_ERROR, code == 404 ? G_IO_ERROR_NOT_FOUND : G_IO_ERROR_FAILED,
                                    message.c_str());
  webkit_uri_scheme_request_finish_error(request, err);
  g_error_free(err);
}

void serve_page(WebKitURISchemeRequest* request, gpointer user_data) {
  auto* app = static_cast<GtkShellApp*>(user_data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto served = serve_request_path(*app->context().assets, path ? path : "",
                                   [](const std::string& m) { log_debug("shell::assets", m); });
  if (!served) {
    // A real 404, as a web server answers: the page sees a status, not a failed load.
    GInputStream* empty = g_memory_input_stream_new();
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(empty, 0);
    webkit_uri_scheme_response_set_status(response, 404, "Not Found");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(empty);
    return;
  }
  auto* body = new std::string(std::move(served->body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, served->mime.c_str());
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  // No Access-Control-Allow-Origin: the pages load their own scripts from
  // their own origin, and no other origin may read them.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served->mime.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", page_content_policy(app->frame_sources(), app->image_sources()).c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void serve_asset_file(WebKitURISchemeRequest* request, gpointer user_data) {
  auto* app = static_cast<GtkShellApp*>(user_data);
  // asset://localhost/<percent-encoded absolute path>
  const char* raw = webkit_uri_scheme_request_get_path(request);
  g_autofree char* unescaped = raw ? g_uri_unescape_string(raw, nullptr) : nullptr;
  if (!unescaped) {
    finish_with_error(request, 404, "bad asset path");
    return;
  }
  auto checked = scope::check_path(app->asset_scope(), unescaped, app->asset_rules());
  if (!checked.ok()) {
    log_warn(kTarget, "asset protocol: " + checked.error);
    finish_with_error(request, 403, checked.error);
    return;
  }
  g_autoptr(GUri) uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
  serve_local_file(request, checked.path.c_str(), preview_edge(uri ? g_uri_get_query(uri) : nullptr));
}

}  // namespace

void register_schemes(WebKitWebContext* context, GtkShellApp* app) {
  webkit_web_context_register_uri_scheme(context, kPageScheme, serve_page, app, nullptr);
  webkit_web_context_register_uri_scheme(context, kAssetScheme, serve_asset_file, app, nullptr);
  WebKitSecurityManager* sec = webkit_web_context_get_security_manager(context);
  // Both schemes are local, as file: is: only pages of a local scheme may
  // load them, so a remote page in a frame of ours can neither show nor read
  // our pages or local files. (A local page may show file: pictures too; the
  // pages' content policy does not list file:.)
  for (const char* s : {kPageScheme, kAssetScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(sec, s);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(sec, s);
    webkit_security_manager_register_uri_scheme_as_local(sec, s);
  }
}

}  // namespace shell::gtk
