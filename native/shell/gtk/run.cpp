#include "shell/gtk/gtk_app.h"
#include "shell/gtk/schemes.h"
#include "shell/gtk/shell_app.h"

#include <glib-unix.h>
#include <malloc.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "shell/core/app_dirs.h"
#include "shell/core/call_marks.h"
#include "shell/core/page_events.h"
#include "shell/linux/x11_errors.h"

namespace shell::gtk {

// web/platform/firstPaint.js, embedded at build time.
const char* first_paint_source();

std::string random_key() {
  std::random_device rd;
  std::uniform_int_distribution<int> d(0, 15);
  std::string k;
  for (int i = 0; i < 32; ++i) k.push_back("0123456789abcdef"[d(rd)]);
  return k;
}

namespace {

// The desktop's theme as GTK sees it: a dark variant asked for, or a theme named dark.
bool system_theme_is_dark() {
  GtkSettings* gs = gtk_settings_get_default();
  if (!gs) return false;
  gboolean prefer_dark = FALSE;
  g_autofree char* name = nullptr;
  g_object_get(gs, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
  if (prefer_dark) return true;
  if (!name) return false;
  g_autofree char* lower = g_ascii_strdown(name, -1);
  return g_str_has_suffix(lower, "-dark") || g_str_has_suffix(lower, ":dark");
}

constexpr guint kStartUpSettleS = 8;
// After start-up, how long after a page's call the heaps are looked at, and
// the free bytes in them worth handing back.
constexpr guint kFreedMemoryCheckS = 10;
constexpr std::size_t kTrimAboveBytes = std::size_t{4} << 20;
// The studio renders its content page a frame after its frame; by this long
// without a change of the document that has happened.
constexpr int kSharedLoadQuietMs = 150;

// The one application of the process, for the display's loss, which Xlib
// reports to a plain function.
std::atomic<App*> running_app{nullptr};

void close_before_display_loss() {
  if (App* app = running_app.load()) app->exiting();
}

// A request to end (the session's log-out, `kill`, Ctrl+C in a terminal)
// ends the loop as the tray's Exit does, so the same closing runs.
void end_on_signals(App& app) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT})
    g_unix_signal_add(signal, +[](gpointer app) -> gboolean {
      static_cast<App*>(app)->exit(0);
      return G_SOURCE_CONTINUE;
    }, &app);
}

}  // namespace

void GtkShellApp::create_windows() {
  // Every window is of one context (one storage for all pages); the windows
  // without a process of their own share one, which saves its memory.
  WebKitWebView* shared = nullptr;
  GtkShellWindow* shown = nullptr;
  for (const auto& def : context_.windows) {
    auto w = std::make_shared<GtkShellWindow>(*this, def);
    windows_.push_back(w);
    w->create(web_context_, def.own_page_process ? nullptr : shared, key_, context_.default_icon, options_);
    if (!shared && !def.own_page_process) shared = w->webview();
    if (!shown && def.visible) shown = w.get();
  }
  if (!shown) {
    load_hidden_windows(true);
    return;
  }
  // The shown window is painted first, then the hidden ones load, so that
  // their start-up does not compete with it for the processor. A window
  // sharing its page process (and so that process's one thread) waits until
  // the shown page has also rendered what follows its first frame and gone
  // quiet. A shown window loads at once whatever this waits for, and the
  // timer covers a page that never answers.
  g_timeout_add_seconds(5, +[](gpointer self) {
    static_cast<GtkShellApp*>(self)->load_hidden_windows(true);
    return G_SOURCE_REMOVE;
  }, this);
  shown_shares_process_ = !shown->definition().own_page_process;
  g_signal_connect(shown->webview(), "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event,
                                                                    gpointer self) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    g_signal_handlers_disconnect_matched(view, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, self);
    await_shown_page(view, 0, self, +[](GObject* src, GAsyncResult* res, gpointer self) {
      finish_page_wait(src, res);
      auto* app = static_cast<GtkShellApp*>(self);
      app->load_hidden_windows(false);
      await_shown_page(WEBKIT_WEB_VIEW(src), kSharedLoadQuietMs, self, +[](GObject* src, GAsyncResult* res, gpointer self) {
        finish_page_wait(src, res);
        static_cast<GtkShellApp*>(self)->load_hidden_windows(true);
      });
    });
  }), this);
}

// Resolves once the page has painted its root and then seen `quiet_ms`
// without a change of its document, or after three seconds.
void GtkShellApp::await_shown_page(WebKitWebView* view, int quiet_ms, gpointer self, GAsyncReadyCallback done) {
  std::string source = std::string("return await (") + first_paint_source() + ")(" + std::to_string(quiet_ms) + ");";
  webkit_web_view_call_async_javascript_function(view, source.c_str(), -1, nullptr, nullptr, nullptr, nullptr, done,
                                                 self);
}

void GtkShellApp::finish_page_wait(GObject* src, GAsyncResult* res) {
  JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(src), res, nullptr);
  if (v) g_object_unref(v);
}

// `sharing`: also the windows that share the shown window's page process.
void GtkShellApp::load_hidden_windows(bool sharing) {
  if (hidden_loaded_) return;  // the paint and the timer both get here
  for (auto& w : windows_) {
    bool shares = shown_shares_process_ && !w->definition().own_page_process;
    if (sharing || !shares) w->load();
  }
  if (!sharing) return;
  hidden_loaded_ = true;
  // By then every page has run its start-up (its slowest step, the prompt
  // gallery's download, gives up after 4 s).
  g_timeout_add_seconds(kStartUpSettleS, +[](gpointer self) {
    malloc_trim(0);
    static_cast<GtkShellApp*>(self)->heaps_watched_ = true;
    return G_SOURCE_REMOVE;
  }, this);
}

// Start-up frees much more than it keeps (the bundles decompressed for each
// page, the window set-up), and so does every copy handed on to the pages
// (its read buffers and call texts): glibc keeps such free pages in its heaps
// until asked, so an idle program would carry them for good. A look at the
// heaps' free bytes costs microseconds; it is due only after pages' calls,
// so an idle program is never woken for it.
void GtkShellApp::look_at_heaps_later() {
  if (!heaps_watched_ || heap_look_) return;
  heap_look_ = g_timeout_add_seconds(kFreedMemoryCheckS, +[](gpointer self) -> gboolean {
    static_cast<GtkShellApp*>(self)->heap_look_ = 0;
    if (mallinfo2().fordblks >= kTrimAboveBytes) malloc_trim(0);
    return G_SOURCE_REMOVE;
  }, this);
}

void GtkShellApp::watch_system_theme() {
  GtkSettings* gs = gtk_settings_get_default();
  if (!gs) return;
  dark_ = system_theme_is_dark();
  auto changed = +[](GObject*, GParamSpec*, gpointer self) {
    auto* app = static_cast<GtkShellApp*>(self);
    bool dark = system_theme_is_dark();
    if (dark == app->dark_) return;
    app->dark_ = dark;
    for (auto& w : app->windows_) {
      WindowEvent ev{WindowEventKind::ThemeChanged, dark ? "dark" : "light"};
      app->notify(*w, ev);
    }
  };
  g_signal_connect(gs, "notify::gtk-theme-name", G_CALLBACK(changed), this);
  g_signal_connect(gs, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(changed), this);
}

int GtkShellApp::run() {
  // Plugins' set-up steps, in registration order, on the main thread.
  for (auto& p : builder_.plugins()) {
    if (!p.setup) continue;
    std::string err = p.setup(*this);
    mark_call(CallMark::Step, "", "set-up " + p.id, 0);
    if (!err.empty()) {
      std::fprintf(stderr, "error while running application: plugin %s: %s\n", p.id.c_str(), err.c_str());
      std::fflush(stderr);
      return 101;
    }
  }
  std::vector<Plugin> modules = builder_.modules();
  modules.push_back(event_module(*this, [this](const std::string& label) -> PageListeners* {
    auto w = find_window(label);
    return w ? &w->listeners : nullptr;
  }));
  dispatcher_ = std::make_unique<Dispatcher>(*this, context_.admit, builder_.plugins(), std::move(modules));

  auto dirs = app_dirs(context_.identity.identifier);
  g_autofree char* data_dir = g_build_filename(dirs.data.c_str(), "webview", nullptr);
  g_autofree char* cache_dir = g_build_filename(dirs.cache.c_str(), "webview", nullptr);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data_dir,
                                                                      "base-cache-directory", cache_dir, nullptr);
  web_context_ = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager, nullptr));
  g_object_unref(manager);
  webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_schemes(web_context_, this);
  mark_call(CallMark::Step, "", "engine context", 0);

  end_on_signals(*this);
  // When the loop is ready: the windows, then the set-up hook.
  run_on_main([this] {
    create_windows();
    mark_call(CallMark::Step, "", "windows made", 0);
    watch_system_theme();
    if (builder_.setup_hook()) {
      std::string err = builder_.setup_hook()(*this);
      if (!err.empty()) {
        std::fprintf(stderr, "error while running application: %s\n", err.c_str());
        std::fflush(stderr);
        std::_Exit(101);
      }
    }
    mark_call(CallMark::Step, "", "set-up hook", 0);
    if (options_.on_ready) options_.on_ready(*this);
  });
  gtk_main();
  return exit_code_;
}

static std::vector<std::string> process_args() {
  std::vector<std::string> args;
  FILE* f = std::fopen("/proc/self/cmdline", "rb");
  if (!f) return args;
  std::string cur;
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    if (c == 0) {
      args.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(static_cast<char>(c));
    }
  }
  std::fclose(f);
  return args;
}

int run(Builder builder, ShellContext context, RunOptions options) {
  // The script engine's background compiler threads of this WebKitGTK crash
  // the page process now and then under load (a null read in a JITWorker);
  // compiling on the page's own thread avoids that race. The page processes
  // inherit the setting; one given in the environment wins.
  g_setenv("JSC_useConcurrentJIT", "0", FALSE);
  // The pages' hot code runs well enough in the first compiler tier; the
  // optimising tiers' code and profiles cost the page process some 10 MiB
  // and bought no measurable speed in copy, search or start-up.
  g_setenv("JSC_useDFGJIT", "0", FALSE);
  // The page processes' many threads would each get a heap arena too.
  g_setenv("GLIBC_TUNABLES", "glibc.malloc.arena_max=2", FALSE);
  // The engine watches memory by polling: this process read the system's
  // memory tables every few seconds, and each page and network process read
  // its own mappings every half minute and dropped its caches again. That was
  // most of the idle program's processor time, for some 3 MiB less in the page
  // processes. With the watch off the page processes keep no size limits either.
  g_setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", FALSE);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "error while running application: cannot open display\n");
    return 101;
  }
  mark_call(CallMark::Step, "", "display opened", 0);
  auto app = std::make_unique<GtkShellApp>(std::move(builder), std::move(context), std::move(options),
                                           process_args());
  running_app = app.get();
  shell::x11::before_connection_loss_ends(close_before_display_loss);
  int code = app->run();
  app->exiting();
  std::fflush(stdout);
  // Worker threads may still be blocked in a task; end the process without unwinding them.
  std::_Exit(code);
}

}  // namespace shell::gtk
