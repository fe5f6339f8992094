// The engine alone: what this WebKitGTK costs a program that does nothing but
// show one small page and keep a second one loaded in a process of its own,
// set up as the program sets up its own (one context with its data folders,
// the same cache model and environment, a custom secure scheme, a message
// handler with replies). The bench runs it beside the program, so that each
// figure can be read against the part of it the engine takes by itself.
//
// It prints one line a figure on standard output:
//   painted <ms>       the shown page's first frame, a task after its paint (epoch ms)
//   origin <ms>        that page's navigation start (epoch ms)
//   dcl <ms>           its DOMContentLoaded done (epoch ms)
//   display <ms>       the display opened (epoch ms)
//   load <ms>          the shown page's load asked for, its window made (epoch ms)
//   call <ms>          page→native→page round trip, mean of 20, median of 10
//   event <ms>         native→page event, then the page's call back received, median of 40
//   ready              both pages loaded: what is left is the idle program
// and stays running until SIGTERM.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

static const char kPage[] =
    "<!doctype html><html><head><meta charset=utf-8><title>floor</title>"
    "<style>body{font:14px sans-serif;margin:0}header{height:48px;background:#1677ff;color:#fff}"
    "main{padding:16px}</style></head><body><header>Floor</header><main><p>A page.</p></main>"
    "<script>"
    "const send = (m) => window.webkit.messageHandlers.floor.postMessage(m);"
    "window.floorEvent = (t) => { send({ event: t }); };"
    "requestAnimationFrame(() => { const k = 'painted:' + Math.random();"
    "  addEventListener('message', function h(e) { if (e.data !== k) return; removeEventListener('message', h);"
    "    const n = performance.getEntriesByType('navigation')[0];"
    "    send({ painted: performance.timeOrigin + performance.now(), origin: performance.timeOrigin,"
    "      dcl: performance.timeOrigin + (n ? n.domContentLoadedEventEnd : NaN) }); }); postMessage(k, '*'); });"
    "window.floorCalls = async () => { const t = []; for (let b = 0; b < 10; b++) { const s = performance.now();"
    "  for (let i = 0; i < 20; i++) await send({ ping: i }); t.push((performance.now() - s) / 20); }"
    "  t.sort((a, b) => a - b); send({ calls: t[5] }); };"
    "</script></body></html>";

static WebKitWebView* shown_view;
static WebKitWebView* hidden_view;
static int events_left = 40;
static gint64 event_sent;
static GArray* event_times;

static void serve(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  GInputStream* body = g_memory_input_stream_new_from_data(kPage, sizeof kPage - 1, NULL);
  webkit_uri_scheme_request_finish(request, body, sizeof kPage - 1, "text/html");
  g_object_unref(body);
}

static int compare_doubles(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

static gboolean send_event(gpointer data) {
  (void)data;
  event_sent = g_get_monotonic_time();
  webkit_web_view_evaluate_javascript(shown_view, "floorEvent(1)", -1, NULL, NULL, NULL, NULL, NULL);
  return G_SOURCE_REMOVE;
}

static void loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  (void)view;
  (void)data;
  if (event != WEBKIT_LOAD_FINISHED) return;
  printf("ready\n");
  fflush(stdout);
}

static gboolean message(WebKitUserContentManager* ucm, JSCValue* value, WebKitScriptMessageReply* reply,
                        gpointer data) {
  (void)ucm;
  (void)data;
  if (jsc_value_object_has_property(value, "painted")) {
    JSCValue* p = jsc_value_object_get_property(value, "painted");
    JSCValue* o = jsc_value_object_get_property(value, "origin");
    JSCValue* d = jsc_value_object_get_property(value, "dcl");
    printf("painted %.1f\norigin %.1f\ndcl %.1f\n", jsc_value_to_double(p), jsc_value_to_double(o), jsc_value_to_double(d));
    g_object_unref(d);
    fflush(stdout);
    g_object_unref(p);
    g_object_unref(o);
    // The hidden page loads once the shown one has painted, as in the program.
    webkit_web_view_load_uri(hidden_view, "floor://localhost/panel");
    webkit_web_view_evaluate_javascript(shown_view, "floorCalls()", -1, NULL, NULL, NULL, NULL, NULL);
  } else if (jsc_value_object_has_property(value, "calls")) {
    JSCValue* c = jsc_value_object_get_property(value, "calls");
    printf("call %.3f\n", jsc_value_to_double(c));
    fflush(stdout);
    g_object_unref(c);
    g_timeout_add(50, send_event, NULL);
  } else if (jsc_value_object_has_property(value, "event")) {
    double ms = (double)(g_get_monotonic_time() - event_sent) / 1000.0;
    g_array_append_val(event_times, ms);
    if (--events_left > 0) {
      g_timeout_add(50, send_event, NULL);
    } else {
      qsort(event_times->data, event_times->len, sizeof(double), compare_doubles);
      printf("event %.3f\n", g_array_index(event_times, double, event_times->len / 2));
      fflush(stdout);
    }
  }
  JSCValue* answer = jsc_value_new_null(jsc_value_get_context(value));
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

static WebKitWebView* make_view(WebKitWebContext* context) {
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  g_signal_connect(ucm, "script-message-with-reply-received::floor", G_CALLBACK(message), NULL);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "floor", NULL);
  WebKitWebView* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", ucm, NULL));
  g_object_unref(ucm);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  return view;
}

static gboolean quit(gpointer data) {
  (void)data;
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

int main(int argc, char** argv) {
  // The program's own engine settings.
  g_setenv("JSC_useConcurrentJIT", "0", FALSE);
  g_setenv("JSC_useDFGJIT", "0", FALSE);
  g_setenv("GLIBC_TUNABLES", "glibc.malloc.arena_max=2", FALSE);
  g_setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", FALSE);
  if (argc < 2) {
    fprintf(stderr, "usage: engine-floor <data folder>\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  printf("display %.1f\n", g_get_real_time() / 1000.0);
  event_times = g_array_new(FALSE, FALSE, sizeof(double));
  g_autofree char* data_dir = g_build_filename(argv[1], "data", NULL);
  g_autofree char* cache_dir = g_build_filename(argv[1], "cache", NULL);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data_dir,
                                                                      "base-cache-directory", cache_dir, NULL);
  WebKitWebContext* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager",
                                                              manager, NULL));
  g_object_unref(manager);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context, "floor", serve, NULL, NULL);
  WebKitSecurityManager* sec = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(sec, "floor");
  webkit_security_manager_register_uri_scheme_as_local(sec, "floor");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(sec, "floor");

  GtkWidget* shown = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(shown), 1200, 800);
  shown_view = make_view(context);
  gtk_container_add(GTK_CONTAINER(shown), GTK_WIDGET(shown_view));
  GtkWidget* hidden = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(hidden), 350, 600);
  hidden_view = make_view(context);
  gtk_container_add(GTK_CONTAINER(hidden), GTK_WIDGET(hidden_view));
  gtk_widget_realize(hidden);
  gtk_widget_show(GTK_WIDGET(hidden_view));
  g_signal_connect(hidden_view, "load-changed", G_CALLBACK(loaded), NULL);
  gtk_widget_show_all(shown);
  printf("load %.1f\n", g_get_real_time() / 1000.0);
  webkit_web_view_load_uri(shown_view, "floor://localhost/studio");
  g_unix_signal_add(SIGTERM, quit, NULL);
  gtk_main();
  return 0;
}
