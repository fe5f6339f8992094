#pragma once
// The application of the GTK backend: the windows, the shared web context,
// the command dispatcher and the delivery of events to the pages.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/core/app.h"
#include "shell/core/call_turns.h"
#include "shell/core/call_marks.h"
#include "shell/core/dispatch.h"
#include "shell/core/handoff.h"
#include "shell/core/json_text.h"
#include "shell/core/worker_pool.h"
#include "shell/gtk/page_channel.h"
#include "shell/gtk/shell_window.h"
#include "shell/scope/checks.h"

namespace shell::gtk {

// A fresh secret that only the application's own top-level pages learn.
std::string random_key();

class GtkShellApp final : public App {
 public:
  GtkShellApp(Builder builder, ShellContext context, RunOptions options, std::vector<std::string> args)
      : builder_(std::move(builder)), context_(std::move(context)), options_(std::move(options)),
        args_(std::move(args)), main_thread_(std::this_thread::get_id()), key_(random_key()) {
    for (const auto& p : context_.asset_scope.allow) asset_scope_.global_allow.emplace_back(p);
    for (const auto& p : context_.asset_scope.deny) asset_scope_.global_deny.emplace_back(p);
    asset_rules_.literal_leading_dot = context_.asset_scope.require_literal_leading_dot;
    // A document that ended never hears from the calls it left waiting.
    on_page_ended([this](const std::string& window, std::uint64_t) { calls_.drop(window); });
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
  std::shared_ptr<Window> window(const std::string& label) override { return find_window(label); }
  std::shared_ptr<GtkShellWindow> find_window(const std::string& label) const {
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
      if (std::exchange(exit_asked_, true) || !exit_waits()) {
        gtk_main_quit();
        return;
      }
      exit_deadline_us_ = g_get_monotonic_time() + std::int64_t{kExitWaitMs} * 1000;
      g_timeout_add(20, +[](gpointer self) -> gboolean {
        auto* app = static_cast<GtkShellApp*>(self);
        if (app->exit_waits() && g_get_monotonic_time() < app->exit_deadline_us_) return G_SOURCE_CONTINUE;
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      }, this);
    });
  }
  const std::vector<std::string>& args() const override { return args_; }
  Json plugin_config(std::string_view plugin) const override {
    auto it = context_.plugin_config.find(std::string(plugin));
    return it == context_.plugin_config.end() ? Json() : *it;
  }

  int run();

  // A page's call waits here for its window's turn (page_channel.cpp). Main thread only.
  void queue_call(const std::string& window, PageCall call);
  // A window's calls wait behind one read on a worker until it is released.
  void hold_calls(const std::string& window) { calls_.hold(window); }
  void release_calls(const std::string& window);

  const ShellContext& context() const { return context_; }
  const std::vector<std::string>& frame_sources() const { return options_.frame_sources; }
  const std::vector<std::string>& image_sources() const { return options_.image_sources; }
  const CallScopes& asset_scope() const { return asset_scope_; }
  scope::PathRules asset_rules() const { return asset_rules_; }
  Dispatcher& dispatcher() { return *dispatcher_; }
  const std::vector<std::shared_ptr<GtkShellWindow>>& windows() const { return windows_; }
  const std::vector<WindowEventHandler>& window_handlers() const { return builder_.window_event_handlers(); }
  // Hands a window's event to every window event handler, in registration order.
  void notify(Window& w, WindowEvent& ev) {
    for (auto& h : window_handlers()) h(*this, w, ev);
  }
  const std::string& key() const { return key_; }
  std::weak_ptr<GtkShellWindow> window_handle(const GtkShellWindow* window) const {
    for (auto& w : windows_)
      if (w.get() == window) return w;
    return {};
  }

 private:
  void deliver(const std::string* label, const std::string& event, const Json& payload) override {
    mark_call(CallMark::Emitted, label ? *label : std::string_view(), event, 0);
    Json msg = {{"event", event}, {"payload", payload}};
    std::string script = "window.__TERVOX_EVENT__&&window.__TERVOX_EVENT__(";
    append_json_text(script, msg);
    script += ')';
    auto deliver = [this, label = label ? std::optional<std::string>(*label) : std::nullopt, event,
                    script = std::move(script)] {
      auto send = [&](GtkShellWindow& w) {
        if (!w.listeners.hears(event)) return;
        w.evaluate(script);
        mark_call(CallMark::Handed, w.label(), event, 0);
      };
      if (label) {
        if (auto w = find_window(*label)) send(*w);
        return;
      }
      for (auto& w : windows_) send(*w);
    };
    if (on_main_thread())
      deliver();
    else
      run_on_main(std::move(deliver));
  }

  static gboolean serve_calls(gpointer self);
  void ask_to_serve();

  void create_windows();
  void load_hidden_windows(bool sharing);
  static void await_shown_page(WebKitWebView* view, int quiet_ms, gpointer self, GAsyncReadyCallback done);
  static void finish_page_wait(GObject* src, GAsyncResult* res);
  void look_at_heaps_later();
  bool heaps_watched_ = false;  // from the end of start-up on
  guint heap_look_ = 0;         // the look due after the last calls, 0 while none is
  bool hidden_loaded_ = false;
  bool shown_shares_process_ = false;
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
  CallTurns<PageCall> calls_;
  guint serving_ = 0;  // the main loop's source serving calls_, 0 while none wait
  WebKitWebContext* web_context_ = nullptr;
  int exit_code_ = 0;
  bool exit_asked_ = false;
  std::int64_t exit_deadline_us_ = 0;
};

}  // namespace shell::gtk
