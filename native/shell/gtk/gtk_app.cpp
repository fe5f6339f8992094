#include "shell/gtk/gtk_app.h"
#include "shell/gtk/asset_files.h"
#include "shell/gtk/call_check.h"
#include "shell/gtk/file_drop.h"
#include "shell/gtk/page_console.h"
#include "shell/gtk/toolkit_window.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <malloc.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <unistd.h>

#include "shell/core/app.h"
#include "shell/core/handoff.h"
#include "shell/core/args.h"
#include "shell/core/assets.h"
#include "shell/core/content_policy.h"
#include "shell/core/dispatch.h"
#include "shell/core/held_texts.h"
#include "shell/core/json_text.h"
#include "shell/core/log.h"
#include "shell/core/reload_backoff.h"
#include "shell/core/stage_stamps.h"
#include "shell/core/worker_pool.h"
#include "shell/core/app_dirs.h"
#include "shell/scope/checks.h"

namespace shell::gtk {

namespace {

constexpr const char* kPageScheme = "tervox";
constexpr const char* kAssetScheme = "asset";
constexpr const char* kHost = "localhost";
constexpr const char* kHandlerName = "tervox";
// The bridge sends the whole text again when it hears this.
constexpr const char* kHeldTextGone = "held text gone";
constexpr const char* kTarget = "shell::gtk";
// Sent to every window when a page process died and its window is loaded
// again: {windowLabel, crashes (in a row), reloadInMs}.
constexpr const char* kPageCrashedEvent = "window-page-crashed";

std::string random_key() {
  std::random_device rd;
  std::uniform_int_distribution<int> d(0, 15);
  std::string k;
  for (int i = 0; i < 32; ++i) k.push_back("0123456789abcdef"[d(rd)]);
  return k;
}

// The app's own pages: tervox://localhost/…
bool is_app_page(const char* uri) {
  if (!uri) return false;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  bool ok = g_strcmp0(g_uri_get_scheme(parsed), kPageScheme) == 0 &&
            g_strcmp0(g_uri_get_host(parsed), kHost) == 0 && g_uri_get_port(parsed) == -1;
  g_uri_unref(parsed);
  return ok;
}

// Links a page opens in a new window go to the desktop under the opener's rule.
void open_in_browser(const char* uri) {
  if (auto refusal = scope::check_link(uri ? uri : ""); !refusal.empty()) {
    log_warn(kTarget, refusal);
    return;
  }
  GError* err = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &err)) {
    log_warn(kTarget, std::string("cannot open link: ") + (err ? err->message : "unknown error"));
    g_clear_error(&err);
  }
}

std::string js_string(const std::string& s) { return Json(s).dump(); }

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

}  // namespace

class GtkShellApp;

class GtkShellWindow final : public Window {
 public:
  GtkShellWindow(GtkShellApp& app, WindowDefinition def) : app_(app), def_(std::move(def)) {}
  ~GtkShellWindow() override {
    if (popup_watch_) g_source_remove(popup_watch_);
    if (reload_timer_) g_source_remove(reload_timer_);
  }

  const std::string& label() const override { return def_.label; }
  const WindowDefinition& definition() const { return def_; }

  bool show() override {
    load();
    gtk_widget_show(window_);
    return true;
  }
  bool hide() override {
    gtk_widget_hide(window_);
    return true;
  }
  bool unminimize() override {
    gtk_window_deiconify(GTK_WINDOW(window_));
    return true;
  }
  bool focus() override {
    gtk_window_present_with_time(GTK_WINDOW(window_), focus_time());
    return true;
  }
  bool set_skip_taskbar(bool skip) override {
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), skip);
    return true;
  }
  bool is_visible() const override { return gtk_widget_get_visible(window_); }
  bool is_minimized() const override {
    GdkWindow* g = gtk_widget_get_window(window_);
    return g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_ICONIFIED);
  }
  bool is_focused() const override { return gtk_window_is_active(GTK_WINDOW(window_)); }
  std::string title() const override {
    const char* t = gtk_window_get_title(GTK_WINDOW(window_));
    return t ? t : "";
  }
  bool set_title(const std::string& title) override {
    gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    return true;
  }
  double scale_factor() const override { return gtk_widget_get_scale_factor(window_); }
  Point outer_position() const override {
    GdkWindow* g = gtk_widget_get_window(window_);
    if (!g) return {};
    GdkRectangle r;
    gdk_window_get_frame_extents(g, &r);
    double s = scale_factor();
    return {r.x * s, r.y * s};
  }
  Point inner_position() const override {
    GdkWindow* g = gtk_widget_get_window(window_);
    if (!g) return {};
    int x = 0, y = 0;
    gdk_window_get_origin(g, &x, &y);
    double s = scale_factor();
    return {x * s, y * s};
  }
  Size outer_size() const override {
    GdkWindow* g = gtk_widget_get_window(window_);
    if (!g) return inner_size();
    GdkRectangle r;
    gdk_window_get_frame_extents(g, &r);
    double s = scale_factor();
    return {r.width * s, r.height * s};
  }
  Size inner_size() const override {
    int w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
    double s = scale_factor();
    return {w * s, h * s};
  }
  bool set_position(Point physical) override {
    double s = scale_factor();
    gtk_window_move(GTK_WINDOW(window_), static_cast<int>(physical.x / s), static_cast<int>(physical.y / s));
    return true;
  }
  bool set_size(Size logical) override {
    if (!def_.resizable) apply_size_hints(logical);
    gtk_window_resize(GTK_WINDOW(window_), static_cast<int>(logical.width), static_cast<int>(logical.height));
    return true;
  }
  bool center() override {
    GdkWindow* g = gtk_widget_get_window(window_);
    GdkDisplay* d = gtk_widget_get_display(window_);
    GdkMonitor* m = g ? gdk_display_get_monitor_at_window(d, g) : gdk_display_get_primary_monitor(d);
    if (!m) m = gdk_display_get_monitor(d, 0);
    if (!m) return false;
    GdkRectangle area;
    gdk_monitor_get_workarea(m, &area);
    int w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
    gtk_window_move(GTK_WINDOW(window_), area.x + (area.width - w) / 2, area.y + (area.height - h) / 2);
    return true;
  }
  bool start_dragging() override {
    GdkDisplay* d = gtk_widget_get_display(window_);
    GdkSeat* seat = gdk_display_get_default_seat(d);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return false;
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(GTK_WINDOW(window_), 1, x, y, GDK_CURRENT_TIME);
    return true;
  }
  std::uint64_t native_id() const override {
    GdkWindow* g = gtk_widget_get_window(window_);
    if (!g || !GDK_IS_X11_WINDOW(g)) return 0;
    return gdk_x11_window_get_xid(g);
  }

  bool is_maximized() const override {
    GdkWindow* g = gtk_widget_get_window(window_);
    return g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_MAXIMIZED);
  }
  bool is_fullscreen() const override {
    GdkWindow* g = gtk_widget_get_window(window_);
    return g && (gdk_window_get_state(g) & GDK_WINDOW_STATE_FULLSCREEN);
  }
  bool is_decorated() const override { return gtk_window_get_decorated(GTK_WINDOW(window_)); }
  bool is_resizable() const override { return def_.resizable; }
  bool is_closable() const override { return gtk_window_get_deletable(GTK_WINDOW(window_)); }
  bool is_maximizable() const override { return def_.maximizable; }
  bool is_minimizable() const override { return def_.minimizable; }
  bool is_enabled() const override { return gtk_widget_is_sensitive(window_); }

  GtkWidget* gtk_window() const { return window_; }
  GtkWidget* webview_widget() const { return webview_; }
  WebKitWebView* webview() const { return WEBKIT_WEB_VIEW(webview_); }

  void create(WebKitWebContext* context, WebKitWebView* related, const std::string& key, const WindowIcon* icon,
              const RunOptions& options);
  // Starts loading the window's page; later calls do nothing.
  void load() {
    if (loaded_) return;
    loaded_ = true;
    std::string uri = std::string(kPageScheme) + "://" + kHost + "/" + def_.route;
    webkit_web_view_load_uri(webview(), uri.c_str());
  }
  void evaluate(const std::string& script) {
    if (page_gone_) return;  // a dead page process is never asked to run anything
    webkit_web_view_evaluate_javascript(webview(), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
  }

  // Which document of this window a call came from: a new document, or the
  // loss of the page process, ends the page that answers were meant for.
  std::uint64_t page() const { return page_; }
  bool page_alive(std::uint64_t page) const { return page == page_ && !page_gone_; }

  // Long texts this window's document was answered with (main thread only).
  HeldTexts held_texts;

  // Event names the page listens to, and its listeners by id.
  std::set<std::string> subscriptions;
  std::map<std::int64_t, std::string> listeners;
  std::int64_t next_listener_id = 0;

 private:
  static guint32 focus_time() {
    // Activation needs a real timestamp on X11, or the window manager may refuse focus.
    GdkDisplay* d = gdk_display_get_default();
    if (d && GDK_IS_X11_DISPLAY(d)) return gdk_x11_display_get_user_time(d);
    return GDK_CURRENT_TIME;
  }
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_popup_watch(gpointer self);
  bool own_popup_shown() const;
  void report_blur();
  void apply_size_hints(Size fixed);
  static void on_realize(GtkWidget*, gpointer self);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);

  GtkShellApp& app_;
  WindowDefinition def_;
  GtkWidget* window_ = nullptr;
  GtkWidget* webview_ = nullptr;
  bool loaded_ = false;
  std::string key_;
  std::uint64_t page_ = 0;
  bool page_gone_ = false;
  ReloadBackoff reload_backoff_;
  guint reload_timer_ = 0;
  int last_x_ = INT32_MIN, last_y_ = INT32_MIN, last_w_ = -1, last_h_ = -1;
  guint popup_watch_ = 0;
};

class GtkShellApp final : public App {
 public:
  GtkShellApp(Builder builder, ShellContext context, RunOptions options, std::vector<std::string> args)
      : builder_(std::move(builder)), context_(std::move(context)), options_(std::move(options)),
        args_(std::move(args)), main_thread_(std::this_thread::get_id()), key_(random_key()) {
    for (const auto& p : context_.asset_scope.allow) asset_scope_.global_allow.emplace_back(p);
    for (const auto& p : context_.asset_scope.deny) asset_scope_.global_deny.emplace_back(p);
    asset_rules_.literal_leading_dot = context_.asset_scope.require_literal_leading_dot;
  }

  void emit(const std::string& event, const Json& payload) override { emit_filtered(nullptr, event, payload); }
  void emit_to(const std::string& label, const std::string& event, const Json& payload) override {
    emit_filtered(&label, event, payload);
  }
  WorkerPool& pool() override { return pool_; }
  void run_on_main(std::function<void()> fn) override {
    auto* boxed = new std::function<void()>(std::move(fn));
    handoff_send(boxed);
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
          handoff_receive(p);
          (*static_cast<std::function<void()>*>(p))();
          return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
  }
  bool on_main_thread() const override { return std::this_thread::get_id() == main_thread_; }
  std::shared_ptr<Window> window(const std::string& label) override {
    for (auto& w : windows_)
      if (w->label() == label) return w;
    return nullptr;
  }
  std::vector<std::string> window_labels() const override {
    std::vector<std::string> v;
    for (auto& w : windows_) v.push_back(w->label());
    return v;
  }
  void exit(int code) override {
    run_on_main([this, code] {
      exit_code_ = code;
      gtk_main_quit();
    });
  }
  const std::vector<std::string>& args() const override { return args_; }
  Json plugin_config(std::string_view plugin) const override {
    auto it = context_.plugin_config.find(std::string(plugin));
    return it == context_.plugin_config.end() ? Json() : *it;
  }

  int run();

  const ShellContext& context() const { return context_; }
  const std::vector<std::string>& frame_sources() const { return options_.frame_sources; }
  const CallScopes& asset_scope() const { return asset_scope_; }
  scope::PathRules asset_rules() const { return asset_rules_; }
  Dispatcher& dispatcher() { return *dispatcher_; }
  const std::vector<std::shared_ptr<GtkShellWindow>>& windows() const { return windows_; }
  const std::vector<WindowEventHandler>& window_handlers() const { return builder_.window_event_handlers(); }
  const std::string& key() const { return key_; }
  std::weak_ptr<GtkShellWindow> window_handle(const GtkShellWindow* window) const {
    for (auto& w : windows_)
      if (w.get() == window) return w;
    return {};
  }

 private:
  void emit_filtered(const std::string* label, const std::string& event, const Json& payload) {
    Json msg = {{"event", event}, {"payload", payload}};
    std::string script = "window.__TERVOX_EVENT__&&window.__TERVOX_EVENT__(";
    append_json_text(script, msg);
    script += ')';
    auto deliver = [this, label = label ? std::optional<std::string>(*label) : std::nullopt, event,
                    script = std::move(script)] {
      for (auto& w : windows_) {
        if (label && w->label() != *label) continue;
        if (!w->subscriptions.count(event)) continue;
        w->evaluate(script);
      }
    };
    if (on_main_thread())
      deliver();
    else
      run_on_main(std::move(deliver));
  }

  void create_windows();
  void load_hidden_windows();
  void release_start_up_memory();
  bool hidden_loaded_ = false;
  Plugin event_module();
  void watch_system_theme();
  bool dark_ = false;

  Builder builder_;
  ShellContext context_;
  RunOptions options_;
  std::vector<std::string> args_;
  std::thread::id main_thread_;
  std::string key_;
  WorkerPool pool_;
  CallScopes asset_scope_;
  scope::PathRules asset_rules_;
  std::unique_ptr<Dispatcher> dispatcher_;
  std::vector<std::shared_ptr<GtkShellWindow>> windows_;
  WebKitWebContext* web_context_ = nullptr;
  int exit_code_ = 0;
};

// ---------------------------------------------------------------- replies

namespace {

// Every answer travels as the text of the reply's message, never as an engine
// value: a value made in a context other than the engine's own current one
// (kept from the call, or one of ours) corrupts the engine's heap once a
// task outlives that context. The bridge reads the JSON text either way.
// The text is written where the answer was made, a worker for most
// commands: written on the main thread, a long answer (an AI answer, a
// large copied text) would hold up every window while it is escaped.
struct AnswerText {
  std::string body;  // without its closing brace when ok, so that "held" can follow
  bool ok = false;
  std::shared_ptr<const std::string> long_text;  // worth holding for the page
};

AnswerText write_answer(bool ok, const Json& value, const std::string& error) {
  AnswerText a;
  a.ok = ok;
  // Written around the value rather than built as one object, which would copy it.
  if (ok) {
    a.body = "{\"ok\":true,\"value\":";
    append_json_text(a.body, value);
    a.body.reserve(a.body.size() + 32);
    if (value.is_string()) {
      const auto& text = value.get_ref<const std::string&>();
      if (text.size() >= HeldTexts::kMinLength && text.size() <= HeldTexts::kMaxBytes)
        a.long_text = std::make_shared<const std::string>(text);
    }
  } else {
    a.body = "{\"ok\":false,\"error\":";
    append_json_text(a.body, error);
    a.body += '}';
  }
  return a;
}

// `held`: the number under which a long text answer is kept, 0 for none.
void send_answer(WebKitScriptMessageReply* r, AnswerText& a, std::uint64_t held = 0) {
  if (a.ok) {
    if (held) a.body += ",\"held\":" + std::to_string(held);
    a.body += '}';
  }
  webkit_script_message_reply_return_error_message(r, a.body.c_str());
}

void send_error(WebKitScriptMessageReply* r, const std::string& error) {
  auto a = write_answer(false, nullptr, error);
  send_answer(r, a);
}

class PageReply final : public Reply {
 public:
  PageReply(GtkShellApp& app, std::weak_ptr<GtkShellWindow> window, std::uint64_t page,
            WebKitScriptMessageReply* reply)
      : app_(app), window_(std::move(window)), page_(page), reply_(reply) {}
  ~PageReply() override {
    // Never answered (should not happen): answer so the page's promise settles.
    if (reply_) answer_on_main(reply_, write_answer(false, nullptr, "call dropped without an answer"));
  }

 protected:
  void deliver(bool ok, const Json& value, const std::string& error) override {
    auto* r = reply_;
    reply_ = nullptr;
    answer_on_main(r, write_answer(ok, value, error));
  }

 private:
  // Takes over the reference on `r`, which is let go on the main thread. An
  // answer for a document that is gone (reloaded, or its page process died)
  // is dropped there, never handed to the engine.
  void answer_on_main(WebKitScriptMessageReply* r, AnswerText answer) {
    auto send = [window = window_, page = page_, r, a = std::move(answer)]() mutable {
      auto w = window.lock();
      if (w && w->page_alive(page)) {
        std::uint64_t held = a.long_text ? w->held_texts.hold(page, std::move(a.long_text)) : 0;
        send_answer(r, a, held);
      }
      webkit_script_message_reply_unref(r);
    };
    if (app_.on_main_thread())
      send();
    else
      app_.run_on_main(std::move(send));
  }

  GtkShellApp& app_;
  std::weak_ptr<GtkShellWindow> window_;
  std::uint64_t page_;
  WebKitScriptMessageReply* reply_;
};

}  // namespace

// ---------------------------------------------------------------- windows

void GtkShellWindow::create(WebKitWebContext* context, WebKitWebView* related, const std::string& key,
                            const WindowIcon* icon, const RunOptions& options) {
  key_ = key;
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(window_);
  gtk_window_set_title(w, def_.title.c_str());
  gtk_window_set_role(w, def_.label.c_str());
  gtk_window_set_default_size(w, static_cast<int>(def_.width), static_cast<int>(def_.height));
  // A window GTK calls non-resizable takes its page's natural height and pins
  // its hints to it; a fixed window instead gets its table size as both
  // limits, and the window manager is told it cannot be resized (on_realize).
  gtk_window_set_resizable(w, TRUE);
  if (!def_.resizable) apply_size_hints({def_.width, def_.height});
  gtk_window_set_decorated(w, def_.decorations);
  gtk_window_set_keep_above(w, def_.always_on_top);
  gtk_window_set_accept_focus(w, def_.focus);
  gtk_window_set_focus_on_map(w, def_.focus);
  if (def_.center) gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  if (def_.min_size) {
    GdkGeometry g{};
    g.min_width = static_cast<int>(def_.min_size->width);
    g.min_height = static_cast<int>(def_.min_size->height);
    gtk_window_set_geometry_hints(w, nullptr, &g, GDK_HINT_MIN_SIZE);
  }
  if (icon && icon->rgba) {
    GdkPixbuf* pb = gdk_pixbuf_new_from_data(icon->rgba, GDK_COLORSPACE_RGB, TRUE, 8, icon->width, icon->height,
                                             icon->width * 4, nullptr, nullptr);
    gtk_window_set_icon(w, pb);
    g_object_unref(pb);
  }
  // Transparency needs a compositor; without one the transparent pixels show black.
  GdkScreen* screen = gtk_widget_get_screen(window_);
  bool transparent = def_.transparent && gdk_screen_is_composited(screen) && gdk_screen_get_rgba_visual(screen);
  if (transparent) {
    gtk_widget_set_visual(window_, gdk_screen_get_rgba_visual(screen));
    gtk_widget_set_app_paintable(window_, TRUE);
  }

  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  std::string bridge =
      "(function(){const key=" + js_string(key) + ";const h=window.webkit.messageHandlers." + kHandlerName +
      ";const os=Object.freeze({type:'linux',separator:'/'});const values=Object.freeze(" +
      (options.page_values.is_object() ? options.page_values : Json::object()).dump() +
      ");const win=Object.freeze({label:" + js_string(def_.label) + ",transparent:" + (transparent ? "true" : "false") +
      "});"
      // Long texts answered lately are named by their number when they go back.
      "const held=new Map();const MIN=" + std::to_string(HeldTexts::kMinLength) + ";const GONE=" + js_string(kHeldTextGone) + ";"
      "function remember(s,n){held.delete(s);held.set(s,n);if(held.size>" + std::to_string(HeldTexts::kMaxCount) +
      ")held.delete(held.keys().next().value);}"
      "function find(v,path,out,depth){if(typeof v==='string'){if(v.length*3>=MIN){const n=held.get(v);if(n!==undefined)out.push([path,n]);}return;}"
      "if(depth>=4||v===null||typeof v!=='object')return;"
      "if(Array.isArray(v)){for(let i=0;i<v.length;i++)find(v[i],path.concat([i]),out,depth+1);}"
      "else{for(const k of Object.keys(v))find(v[k],path.concat([k]),out,depth+1);}}"
      "function without(v,path,i){if(i===path.length)return null;const c=Array.isArray(v)?v.slice():Object.assign({},v);"
      "c[path[i]]=without(v[path[i]],path,i+1);return c;}"
      + call_check_script() +
      // Every call settles: what the channel cannot carry is refused here, before it is sent.
      "function invoke(cmd,args){try{args=args===undefined?{}:args;const bad=unsendable(args);"
      "if(bad)return Promise.reject('invalid args for command '+String(cmd)+': '+bad+', which cannot be sent as JSON');"
      "const refs=[];if(held.size)find(args,[],refs,0);"
      "if(!refs.length)return send(cmd,args);let a=args;for(const r of refs)a=without(a,r[0],0);"
      "return send(cmd,a,refs).catch(function(e){if(e!==GONE)throw e;held.clear();return send(cmd,args);});}"
      "catch(e){return Promise.reject(e instanceof Error?e.message:String(e));}}"
      "function send(cmd,args,refs){const m={key:key,cmd:String(cmd),args:args};if(refs)m.held=refs;return h.postMessage(m)"
      ".then(settle,function(e){const t=typeof e==='string'?e:e&&e.message;if(typeof t==='string'&&t.charAt(0)==='{')return settle(t);throw e;});}"
      "function settle(t){const r=JSON.parse(t);if(r.ok){if(r.held)remember(r.value,r.held);return r.value;}throw r.error;}"
      "Object.defineProperty(window,'__TERVOX_IPC__',{value:Object.freeze({invoke:invoke,os:os,window:win,values:values}),"
      "writable:false,configurable:false});})();";
  WebKitUserScript* script =
      webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kHandlerName, nullptr);
  g_signal_connect(ucm, (std::string("script-message-with-reply-received::") + kHandlerName).c_str(),
                   G_CALLBACK(on_message), this);
  if (options.console_to_stdout) forward_console_to_stdout(ucm, def_.label);

  if (related)
    webview_ = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                       ucm, nullptr));
  else
    webview_ = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", ucm, nullptr));
  g_object_unref(ucm);

  WebKitSettings* settings = webkit_web_view_get_settings(webview());
  webkit_settings_set_enable_developer_extras(settings, options.developer_tools);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  // Our pages are local (see the schemes): without this each local page is
  // an origin apart even from itself, and every Blob or File read fails.
  webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // Pages never navigate back, so nothing is kept for it.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  if (transparent) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(webview(), &clear);
  }
  g_signal_connect(webview_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(webview_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(webview_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(webview_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

  if (def_.drag_drop) {
    GtkShellApp* app = &app_;
    std::string label = def_.label;
    install_file_drop(webview_, [app, label](const std::string& event, const Json& payload) {
      app->emit_to(label, event, payload);
    });
  }
  gtk_container_add(GTK_CONTAINER(window_), webview_);
  gtk_widget_show(webview_);

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window_, "realize", G_CALLBACK(on_realize), this);
  gtk_widget_realize(window_);
  if (def_.visible) show();
}

void GtkShellWindow::on_realize(GtkWidget* widget, gpointer self) {
  auto* me = static_cast<GtkShellWindow*>(self);
  GdkWindow* g = gtk_widget_get_window(widget);
  if (!g) return;
  int functions = GDK_FUNC_ALL;
  // With GDK_FUNC_ALL set, the other bits name functions to take away.
  if (!me->def_.maximizable) functions |= GDK_FUNC_MAXIMIZE;
  if (!me->def_.minimizable) functions |= GDK_FUNC_MINIMIZE;
  if (!me->def_.resizable) functions |= GDK_FUNC_RESIZE;
  if (functions != GDK_FUNC_ALL) gdk_window_set_functions(g, static_cast<GdkWMFunction>(functions));
}

gboolean GtkShellWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* me = static_cast<GtkShellWindow*>(self);
  WindowEvent ev{WindowEventKind::CloseRequested, nullptr};
  for (auto& h : me->app_.window_handlers()) h(me->app_, *me, ev);
  return ev.close_prevented ? TRUE : FALSE;
}

gboolean GtkShellWindow::on_configure(GtkWidget*, GdkEventConfigure* e, gpointer self) {
  auto* me = static_cast<GtkShellWindow*>(self);
  if (e->x != me->last_x_ || e->y != me->last_y_) {
    me->last_x_ = e->x;
    me->last_y_ = e->y;
    Point p = me->outer_position();
    WindowEvent ev{WindowEventKind::Moved, Json{{"x", p.x}, {"y", p.y}}};
    for (auto& h : me->app_.window_handlers()) h(me->app_, *me, ev);
  }
  if (e->width != me->last_w_ || e->height != me->last_h_) {
    me->last_w_ = e->width;
    me->last_h_ = e->height;
    Size s = me->inner_size();
    WindowEvent ev{WindowEventKind::Resized, Json{{"width", s.width}, {"height", s.height}}};
    for (auto& h : me->app_.window_handlers()) h(me->app_, *me, ev);
  }
  return FALSE;
}

gboolean GtkShellWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  auto* me = static_cast<GtkShellWindow*>(self);
  WindowEvent ev{WindowEventKind::Focused, true};
  for (auto& h : me->app_.window_handlers()) h(me->app_, *me, ev);
  return FALSE;
}

void GtkShellWindow::apply_size_hints(Size fixed) {
  GdkGeometry g{};
  g.min_width = g.max_width = static_cast<int>(fixed.width);
  g.min_height = g.max_height = static_cast<int>(fixed.height);
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &g,
                                static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

bool GtkShellWindow::own_popup_shown() const {
  auto* popup = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window_), kOwnPopupData));
  return popup && gtk_widget_get_visible(popup);
}

void GtkShellWindow::report_blur() {
  WindowEvent ev{WindowEventKind::Blurred, false};
  for (auto& h : app_.window_handlers()) h(app_, *this, ev);
}

gboolean GtkShellWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  auto* me = static_cast<GtkShellWindow*>(self);
  // Our own context menu takes the keyboard while it is open: that is no
  // blur. Once it closes, a window that did not get the focus back has
  // lost it to another program after all.
  if (me->own_popup_shown()) {
    if (!me->popup_watch_) me->popup_watch_ = g_timeout_add(100, on_popup_watch, me);
    return FALSE;
  }
  me->report_blur();
  return FALSE;
}

gboolean GtkShellWindow::on_popup_watch(gpointer self) {
  auto* me = static_cast<GtkShellWindow*>(self);
  if (me->own_popup_shown()) return G_SOURCE_CONTINUE;
  me->popup_watch_ = 0;
  if (gtk_widget_get_visible(me->window_) && !gtk_window_is_active(GTK_WINDOW(me->window_))) me->report_blur();
  return G_SOURCE_REMOVE;
}

void GtkShellWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* me = static_cast<GtkShellWindow*>(self);
  const char* uri = webkit_web_view_get_uri(view);
  // The top-level document stays one of our own pages; frames may show other sites.
  if (event != WEBKIT_LOAD_FINISHED && !is_app_page(uri)) {
    log_debug(kTarget, std::string("blocked navigation to ") + (uri ? uri : ""));
    webkit_web_view_stop_loading(view);
    std::string home = std::string(kPageScheme) + "://" + kHost + "/" + me->def_.route;
    webkit_web_view_load_uri(view, home.c_str());
    return;
  }
  // From the start of a load on, answers meant for the old document are dropped;
  // the new one cannot have asked anything before it.
  if (event == WEBKIT_LOAD_STARTED) {
    ++me->page_;
    me->page_gone_ = false;
    me->held_texts.clear();
  }
  // A new document starts without listeners.
  if (event == WEBKIT_LOAD_COMMITTED) {
    me->subscriptions.clear();
    me->listeners.clear();
  }
}

void GtkShellWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                               gpointer self) {
  auto* me = static_cast<GtkShellWindow*>(self);
  log_error(kTarget, "the page process of window " + me->def_.label + " ended (" +
                         (reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "terminated") + ")");
  // Answers and events still on their way to that page are dropped.
  me->page_gone_ = true;
  me->subscriptions.clear();
  me->listeners.clear();
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || me->reload_timer_) return;
  // Load the page again, or the window stays blank and its work (the
  // clipboard history's capture) stops for good.
  auto step = me->reload_backoff_.crashed(g_get_monotonic_time() / 1000);
  log_warn(kTarget, "loading the page of window " + me->def_.label + " again in " + std::to_string(step.pause_ms) +
                        " ms (crash " + std::to_string(step.crashes) + " in a row)");
  me->app_.emit(kPageCrashedEvent, Json{{"windowLabel", me->def_.label},
                                        {"crashes", step.crashes},
                                        {"reloadInMs", step.pause_ms}});
  me->reload_timer_ = g_timeout_add(static_cast<guint>(step.pause_ms), +[](gpointer self) {
    auto* w = static_cast<GtkShellWindow*>(self);
    w->reload_timer_ = 0;
    webkit_web_view_reload(w->webview());
    return G_SOURCE_REMOVE;
  }, me);
}

gboolean GtkShellWindow::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer self) {
  const double arrived = stage_stamps_enabled() ? wall_ms() : 0;
  auto* me = static_cast<GtkShellWindow*>(self);
  auto answer_now = [&](const std::string& error) { send_error(reply, error); };
  if (!jsc_value_is_object(value)) {
    answer_now("malformed call");
    return TRUE;
  }
  g_autofree char* text = jsc_value_to_json(value, 0);
  Json msg = parse_json_text(text ? text : "null").value_or(Json());
  if (!msg.is_object() || !msg.contains("key") || !msg["key"].is_string() || msg["key"] != me->key_ ||
      !msg.contains("cmd") || !msg["cmd"].is_string()) {
    // Frames other than the top-level page never see the key.
    answer_now("call refused: not from the application's own page");
    return TRUE;
  }
  const char* uri = webkit_web_view_get_uri(me->webview());
  CallOrigin origin{is_app_page(uri), uri ? uri : "", arrived};
  Json args = msg.contains("args") ? std::move(msg["args"]) : Json::object();
  if (msg.contains("held") &&
      !restore_held_texts(args, msg["held"], [me](std::uint64_t n) { return me->held_texts.find(me->page(), n); })) {
    answer_now(kHeldTextGone);
    return TRUE;
  }
  webkit_script_message_reply_ref(reply);
  auto page_reply = std::make_shared<PageReply>(me->app_, me->app_.window_handle(me), me->page(), reply);
  me->app_.dispatcher().dispatch(msg["cmd"].get<std::string>(), std::move(args), false, me->def_.label,
                                 me->def_.label, std::move(origin), page_reply);
  return TRUE;
}

gboolean GtkShellWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    auto* nav = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    open_in_browser(webkit_uri_request_get_uri(webkit_navigation_action_get_request(nav)));
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

GtkWidget* GtkShellWindow::on_create(WebKitWebView*, WebKitNavigationAction* nav, gpointer) {
  open_in_browser(webkit_uri_request_get_uri(webkit_navigation_action_get_request(nav)));
  return nullptr;
}

// ---------------------------------------------------------------- schemes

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
    finish_with_error(request, 404, "asset not found");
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
  soup_message_headers_append(headers, "Content-Security-Policy", page_content_policy(app->frame_sources()).c_str());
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

// ---------------------------------------------------------------- app

Plugin GtkShellApp::event_module() {
  auto find = [this](const std::string& label) -> GtkShellWindow* {
    for (auto& w : windows_)
      if (w->label() == label) return w.get();
    return nullptr;
  };
  return make_plugin(
      "event",
      {
          {"listen", RunOn::Inline,
           [find](Invocation& c) {
             std::string event;
             if (auto e = read_arg(c, "event", event)) return Outcome::failure(*e);
             auto* w = find(c.window);
             if (!w) return Outcome::failure("no window " + c.window);
             std::int64_t id = ++w->next_listener_id;
             w->listeners[id] = event;
             w->subscriptions.insert(event);
             return Outcome::success(id);
           }},
          {"unlisten", RunOn::Inline,
           [find](Invocation& c) {
             std::string event;
             std::int64_t id = 0;
             if (auto e = read_arg(c, "event", event)) return Outcome::failure(*e);
             if (auto e = read_arg(c, "id", id)) return Outcome::failure(*e);
             auto* w = find(c.window);
             if (!w) return Outcome::success();
             w->listeners.erase(id);
             bool still = false;
             for (auto& [_, ev] : w->listeners) still = still || ev == event;
             if (!still) w->subscriptions.erase(event);
             return Outcome::success();
           }},
          {"emit", RunOn::Inline,
           [this](Invocation& c) {
             std::string event;
             if (auto e = read_arg(c, "event", event)) return Outcome::failure(*e);
             emit(event, c.args.value("payload", Json()));
             return Outcome::success();
           }},
          {"emit_to", RunOn::Inline,
           [this](Invocation& c) {
             std::string event, target;
             if (auto e = read_arg(c, "target", target)) return Outcome::failure(*e);
             if (auto e = read_arg(c, "event", event)) return Outcome::failure(*e);
             emit_to(target, event, c.args.value("payload", Json()));
             return Outcome::success();
           }},
      });
}

namespace {

constexpr guint kStartUpSettleS = 8;

// Resolves once the page has rendered into its root and painted a frame
// after it, or after three seconds whatever the page did.
constexpr const char* kAwaitFirstPaint =
    "return await new Promise((done) => {"
    " const painted = () => requestAnimationFrame(() => setTimeout(done, 0));"
    " const check = (left) => document.getElementById('root')?.firstElementChild || left <= 0"
    " ? painted() : setTimeout(() => check(left - 1), 20);"
    " check(150); });";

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
    load_hidden_windows();
    return;
  }
  // The shown window is painted first, then the hidden ones load, so that
  // their start-up does not compete with it for the processor. A shown window loads at once whatever this
  // waits for, and the timer covers a page that never answers.
  g_timeout_add_seconds(5, +[](gpointer self) {
    static_cast<GtkShellApp*>(self)->load_hidden_windows();
    return G_SOURCE_REMOVE;
  }, this);
  g_signal_connect(shown->webview(), "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event,
                                                                    gpointer self) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    g_signal_handlers_disconnect_matched(view, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, self);
    webkit_web_view_call_async_javascript_function(
        view, kAwaitFirstPaint, -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* src, GAsyncResult* res, gpointer self) {
          JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(src), res, nullptr);
          if (v) g_object_unref(v);
          static_cast<GtkShellApp*>(self)->load_hidden_windows();
        },
        self);
  }), this);
}

void GtkShellApp::load_hidden_windows() {
  if (hidden_loaded_) return;  // the paint and the timer both get here
  hidden_loaded_ = true;
  for (auto& w : windows_) w->load();
  // By then every page has run its start-up (its slowest step, the prompt
  // gallery's download, gives up after 4 s).
  g_timeout_add_seconds(kStartUpSettleS, +[](gpointer self) {
    static_cast<GtkShellApp*>(self)->release_start_up_memory();
    return G_SOURCE_REMOVE;
  }, this);
}

// Start-up frees much more than it keeps (the bundles decompressed for each
// page, the window set-up); an idle program would carry those pages for good.
void GtkShellApp::release_start_up_memory() { malloc_trim(0); }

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
      for (auto& h : app->window_handlers()) h(*app, *w, ev);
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
    if (!err.empty()) {
      std::fprintf(stderr, "error while running application: plugin %s: %s\n", p.id.c_str(), err.c_str());
      std::fflush(stderr);
      return 101;
    }
  }
  std::vector<Plugin> modules = builder_.modules();
  modules.push_back(event_module());
  dispatcher_ = std::make_unique<Dispatcher>(*this, context_.admit, builder_.plugins(), std::move(modules));

  auto dirs = app_dirs(context_.identity.identifier);
  g_autofree char* data_dir = g_build_filename(dirs.data.c_str(), "webview", nullptr);
  g_autofree char* cache_dir = g_build_filename(dirs.cache.c_str(), "webview", nullptr);
  // A desktop tool with a few small local pages: the page process gives back
  // caches early instead of growing like a browser's, and is never killed for
  // its size (it holds the clipboard panel).
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, 160);
  webkit_memory_pressure_settings_set_conservative_threshold(pressure, 0.4);
  webkit_memory_pressure_settings_set_strict_threshold(pressure, 0.6);
  webkit_memory_pressure_settings_set_kill_threshold(pressure, 0);
  // Each check measures the process's footprint, some 10-20 ms of CPU in the
  // page process, and under pressure releases memory again: checked every
  // 10 s, that alone held the idle program at a third of a percent of a core.
  webkit_memory_pressure_settings_set_poll_interval(pressure, 30);
  webkit_website_data_manager_set_memory_pressure_settings(pressure);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data_dir,
                                                                      "base-cache-directory", cache_dir, nullptr);
  web_context_ = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                                 "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(web_context_, kPageScheme, serve_page, this, nullptr);
  webkit_web_context_register_uri_scheme(web_context_, kAssetScheme, serve_asset_file, this, nullptr);
  WebKitSecurityManager* sec = webkit_web_context_get_security_manager(web_context_);
  // Both schemes are local, as file: is: only pages of a local scheme may
  // load them, so a remote page in a frame of ours can neither show nor read
  // our pages or local files. (A local page may show file: pictures too; the
  // pages' content policy does not list file:.)
  for (const char* s : {kPageScheme, kAssetScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(sec, s);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(sec, s);
    webkit_security_manager_register_uri_scheme_as_local(sec, s);
  }

  // When the loop is ready: the windows, then the set-up hook.
  run_on_main([this] {
    create_windows();
    watch_system_theme();
    if (builder_.setup_hook()) {
      std::string err = builder_.setup_hook()(*this);
      if (!err.empty()) {
        std::fprintf(stderr, "error while running application: %s\n", err.c_str());
        std::fflush(stderr);
        std::_Exit(101);
      }
    }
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
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "error while running application: cannot open display\n");
    return 101;
  }
  auto app = std::make_unique<GtkShellApp>(std::move(builder), std::move(context), std::move(options),
                                           process_args());
  int code = app->run();
  std::fflush(stdout);
  // Worker threads may still be blocked in a task; end the process without unwinding them.
  std::_Exit(code);
}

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

GtkWidget* toplevel_of(const Window& w) {
  auto* mine = dynamic_cast<const GtkShellWindow*>(&w);
  return mine ? mine->gtk_window() : nullptr;
}

GtkWidget* webview_of(const Window& w) {
  auto* mine = dynamic_cast<const GtkShellWindow*>(&w);
  return mine ? mine->webview_widget() : nullptr;
}

}  // namespace shell::gtk
