#include "shell/gtk/shell_window.h"
#include "shell/gtk/file_drop.h"
#include "shell/gtk/page_channel.h"
#include "shell/gtk/page_console.h"
#include "shell/gtk/shell_app.h"
#include "shell/gtk/toolkit_window.h"

#include <string>

#include "shell/core/assets.h"
#include "shell/core/log.h"
#include "shell/scope/checks.h"

namespace shell::gtk {

namespace {

// Sent to every window when a page process died and its window is loaded
// again: {windowLabel, crashes (in a row), reloadInMs}.
const NativeEvent kPageCrashedEvent{"window-page-crashed"};
// Sent to every window when such a page has loaded again: {windowLabel}.
const NativeEvent kPageLoadedEvent{"window-page-loaded"};

// Links a page opens in a new window go to the desktop under the opener's rule.
void open_in_browser(const char* uri, const std::function<std::string(const std::string&)>& open_link) {
  if (auto refusal = scope::check_link(uri ? uri : ""); !refusal.empty()) {
    log_warn(kTarget, refusal);
    return;
  }
  if (open_link) {
    if (auto e = open_link(uri); !e.empty()) log_warn(kTarget, "cannot open link: " + e);
    return;
  }
  GError* err = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &err)) {
    log_warn(kTarget, std::string("cannot open link: ") + (err ? err->message : "unknown error"));
    g_clear_error(&err);
  }
}

}  // namespace

bool is_app_page(const char* uri) {
  if (!uri) return false;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return false;
  bool ok = g_strcmp0(g_uri_get_scheme(parsed), kPageScheme) == 0 &&
            g_strcmp0(g_uri_get_host(parsed), kHost) == 0 && g_uri_get_port(parsed) == -1;
  g_uri_unref(parsed);
  return ok;
}

void GtkShellWindow::create(WebKitWebContext* context, WebKitWebView* related, const std::string& key,
                            const WindowIcon* icon, const RunOptions& options) {
  key_ = key;
  open_link_ = options.open_link;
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
  // The handler exists only in the bridge's own world: a page's scripts reach
  // native code through the bridge alone, which measures each call first.
  std::string world_half = bridge_world_script(key);
  WebKitUserScript* script =
      webkit_user_script_new_for_world(world_half.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  webkit_user_script_unref(script);
  std::string bridge = bridge_script(def_.label, transparent, options.page_values);
  script = webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kHandlerName, kBridgeWorld);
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
    install_file_drop(webview_, [app, label](const NativeEvent& event, const Json& payload) {
      app->emit_to(label, event, payload);
    });
  }
  gtk_container_add(GTK_CONTAINER(window_), webview_);
  gtk_widget_show(webview_);

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window_, "hide", G_CALLBACK(on_hide), this);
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
  me->app_.notify(*me, ev);
  return ev.close_prevented ? TRUE : FALSE;
}

gboolean GtkShellWindow::on_configure(GtkWidget*, GdkEventConfigure* e, gpointer self) {
  auto* me = static_cast<GtkShellWindow*>(self);
  if (e->x != me->last_x_ || e->y != me->last_y_) {
    me->last_x_ = e->x;
    me->last_y_ = e->y;
    Point p = me->outer_position();
    WindowEvent ev{WindowEventKind::Moved, Json{{"x", p.x}, {"y", p.y}}};
    me->app_.notify(*me, ev);
  }
  if (e->width != me->last_w_ || e->height != me->last_h_) {
    me->last_w_ = e->width;
    me->last_h_ = e->height;
    Size s = me->inner_size();
    WindowEvent ev{WindowEventKind::Resized, Json{{"width", s.width}, {"height", s.height}}};
    me->app_.notify(*me, ev);
  }
  return FALSE;
}

gboolean GtkShellWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  auto* me = static_cast<GtkShellWindow*>(self);
  me->focused_since_shown_ = true;
  WindowEvent ev{WindowEventKind::Focused, true};
  me->app_.notify(*me, ev);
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
  if (focused_since_shown_) lost_focus_since_shown_ = true;
  WindowEvent ev{WindowEventKind::Blurred, false};
  app_.notify(*this, ev);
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

void GtkShellWindow::on_hide(GtkWidget*, gpointer self) {
  auto* me = static_cast<GtkShellWindow*>(self);
  WindowEvent ev{WindowEventKind::Hidden, nullptr};
  me->app_.notify(*me, ev);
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
  if (event == WEBKIT_LOAD_COMMITTED) mark_call(CallMark::Step, me->def_.label, "committed", 0);
  if (event == WEBKIT_LOAD_FINISHED) mark_call(CallMark::Step, me->def_.label, "finished", 0);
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
    if (me->page_ > 0) me->app_.page_ended(me->def_.label, me->page_);
    ++me->page_;
    me->page_gone_ = false;
    me->held_texts.clear();
    me->pieces_.clear();
  }
  // A new document starts without listeners.
  if (event == WEBKIT_LOAD_COMMITTED) {
    me->listeners.clear();
  }
  // The page that crashed is back: the notice of its crash can go.
  if (event == WEBKIT_LOAD_FINISHED && !me->page_gone_) me->reload_backoff_.loaded(g_get_monotonic_time() / 1000);
  if (event == WEBKIT_LOAD_FINISHED && me->reloading_after_crash_ && !me->page_gone_) {
    me->reloading_after_crash_ = false;
    me->app_.emit(kPageLoadedEvent, Json{{"windowLabel", me->def_.label}});
  }
}

void GtkShellWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                               gpointer self) {
  auto* me = static_cast<GtkShellWindow*>(self);
  log_error(kTarget, "the page process of window " + me->def_.label + " ended (" +
                         (reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "terminated") + ")");
  // Answers and events still on their way to that page are dropped.
  me->page_gone_ = true;
  me->listeners.clear();
  me->pieces_.clear();
  me->app_.page_ended(me->def_.label, me->page_);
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
    w->reloading_after_crash_ = true;
    webkit_web_view_reload(w->webview());
    return G_SOURCE_REMOVE;
  }, me);
}

gboolean GtkShellWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer self) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    auto* nav = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    open_in_browser(webkit_uri_request_get_uri(webkit_navigation_action_get_request(nav)),
                    static_cast<GtkShellWindow*>(self)->open_link_);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

GtkWidget* GtkShellWindow::on_create(WebKitWebView*, WebKitNavigationAction* nav, gpointer self) {
  open_in_browser(webkit_uri_request_get_uri(webkit_navigation_action_get_request(nav)),
                  static_cast<GtkShellWindow*>(self)->open_link_);
  return nullptr;
}

GtkWidget* toplevel_of(const Window& w) {
  auto* mine = dynamic_cast<const GtkShellWindow*>(&w);
  return mine ? mine->gtk_window() : nullptr;
}

GtkWidget* webview_of(const Window& w) {
  auto* mine = dynamic_cast<const GtkShellWindow*>(&w);
  return mine ? mine->webview_widget() : nullptr;
}

}  // namespace shell::gtk
