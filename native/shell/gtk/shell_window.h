#pragma once
// A window of the GTK backend: a toplevel GtkWindow holding one WebKitWebView
// that shows one of the application's pages. Main thread only.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "shell/core/builder.h"
#include "shell/core/call_marks.h"
#include "shell/core/held_texts.h"
#include "shell/core/page_events.h"
#include "shell/core/reload_backoff.h"
#include "shell/core/window.h"
#include "shell/gtk/call_check.h"
#include "shell/gtk/gtk_app.h"
#include "shell/gtk/page_channel.h"

namespace shell::gtk {

constexpr const char* kPageScheme = "tervox";
constexpr const char* kAssetScheme = "asset";
constexpr const char* kHost = "localhost";
constexpr const char* kHandlerName = "tervox";
constexpr const char* kTarget = "shell::gtk";

// The app's own pages: tervox://localhost/…
bool is_app_page(const char* uri);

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
    // Shown again while it has the focus, it hears of no new focus.
    focused_since_shown_ = is_visible() && is_focused();
    lost_focus_since_shown_ = false;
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
  bool lost_focus_since_shown() const override { return lost_focus_since_shown_ && !is_focused(); }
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
    mark_call(CallMark::Step, def_.label, "load", 0);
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

  // Runs a call of this window's page once its turn has come (page_channel.cpp).
  void serve_call(PageCall call);
  // The call once its text is read: answered with the refusal, or dispatched.
  void run_call(PageCall call, std::optional<Json> parsed, const std::string& over);

  // Long texts this window's document was answered with (main thread only).
  HeldTexts held_texts;

  // The events this window's document listens to (main thread only).
  PageListeners listeners;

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
  static void on_hide(GtkWidget*, gpointer self);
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
  std::function<std::string(const std::string&)> open_link_;
  std::uint64_t page_ = 0;
  CallPieces pieces_{kMaxCallText};  // a long call of this document's still coming in
  bool page_gone_ = false;
  ReloadBackoff reload_backoff_;
  guint reload_timer_ = 0;
  bool reloading_after_crash_ = false;
  int last_x_ = INT32_MIN, last_y_ = INT32_MIN, last_w_ = -1, last_h_ = -1;
  guint popup_watch_ = 0;
  // Since the last show(): the focus came, and then went again. A focus-out
  // before the focus came belongs to an earlier showing (X delivers it late).
  bool focused_since_shown_ = false;
  bool lost_focus_since_shown_ = false;
};

}  // namespace shell::gtk
