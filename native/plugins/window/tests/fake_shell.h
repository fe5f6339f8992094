#pragma once
// A small in-process stand-in for the shell, shared by the desktop plugins'
// tests: windows that record the operations asked of them, a real worker
// pool, and a main-thread queue the test pumps itself.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/core/plugin.h"
#include "shell/core/testing/test_app.h"

namespace fake {

class Window : public shell::Window {
 public:
  explicit Window(std::string label) : label_(std::move(label)) {}
  const std::string& label() const override { return label_; }

  bool show() override { return step("show", [&] { visible = true; }); }
  bool hide() override { return step("hide", [&] { visible = false; }); }
  bool unminimize() override { return step("unminimize", [&] { minimized = false; }); }
  bool focus() override { return step("focus", [&] { focused = true; }); }
  bool set_skip_taskbar(bool skip) override {
    return step(skip ? "skip_taskbar:true" : "skip_taskbar:false", [&] { skip_taskbar = skip; });
  }
  bool is_visible() const override { return visible; }
  bool is_minimized() const override { return minimized; }
  bool is_focused() const override { return focused; }
  std::string title() const override { return title_; }
  bool set_title(const std::string& t) override { title_ = t; return true; }
  shell::Point outer_position() const override { return {}; }
  shell::Point inner_position() const override { return {}; }
  shell::Size outer_size() const override { return {}; }
  shell::Size inner_size() const override { return {}; }
  double scale_factor() const override { return 1; }
  bool set_position(shell::Point) override { return true; }
  bool set_size(shell::Size) override { return true; }
  bool center() override { return true; }
  bool start_dragging() override { return true; }
  std::uint64_t native_id() const override { return xid; }

  bool visible = false, minimized = false, focused = false, skip_taskbar = false;
  std::uint64_t xid = 0;
  // Operations named here fail (and change nothing).
  std::vector<std::string> failing;
  std::vector<std::string> calls;
  // Set when a method ran off the main thread.
  bool off_main = false;
  std::function<bool()> on_main_probe;

 private:
  bool step(const std::string& name, const std::function<void()>& effect) {
    if (on_main_probe && !on_main_probe()) off_main = true;
    calls.push_back(name);
    for (auto& f : failing)
      if (f == name) return false;
    effect();
    return true;
  }
  std::string label_;
  std::string title_;
};

// Windows of its own, and main-thread work queued for the test to pump.
class App : public shell::testing::TestApp {
 public:
  App() : main_id_(std::this_thread::get_id()) { argv = {"/opt/tervox/TervoxAIStudio"}; }

  std::shared_ptr<Window> add_window(const std::string& label) {
    auto w = std::make_shared<Window>(label);
    w->on_main_probe = [this] { return on_main_thread(); };
    windows_[label] = w;
    return w;
  }

  void run_on_main(std::function<void()> fn) override {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(fn));
    }
    cv_.notify_all();
  }
  bool on_main_thread() const override { return std::this_thread::get_id() == main_id_; }
  std::shared_ptr<shell::Window> window(const std::string& label) override {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second;
  }
  std::vector<std::string> window_labels() const override {
    std::vector<std::string> v;
    for (auto& [k, w] : windows_) v.push_back(k);
    return v;
  }
  // Runs queued main-thread work until `done` holds or `limit` passes.
  bool pump_until(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      std::function<void()> fn;
      {
        std::unique_lock lock(mutex_);
        // Short slices: the condition may turn true without main-thread work.
        auto slice = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
        if (!cv_.wait_until(lock, slice, [&] { return !queue_.empty(); })) {
          if (std::chrono::steady_clock::now() >= deadline) return done();
          continue;
        }
        fn = std::move(queue_.front());
        queue_.pop_front();
      }
      fn();
    }
    return true;
  }
  // Runs whatever main-thread work is queued now.
  void pump_pending() {
    for (;;) {
      std::function<void()> fn;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return;
        fn = std::move(queue_.front());
        queue_.pop_front();
      }
      fn();
    }
  }


 private:
  std::thread::id main_id_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> queue_;
  std::map<std::string, std::shared_ptr<Window>> windows_;
};

struct Answer {
  bool ok = false;
  shell::Json value;
  std::string error;
};

class RecordingReply : public shell::Reply {
 public:
  std::future<Answer> future() { return promise_.get_future(); }
  int deliveries = 0;

 protected:
  void deliver(bool ok, const shell::Json& value, const std::string& error) override {
    ++deliveries;
    promise_.set_value(Answer{ok, value, error});
  }

 private:
  std::promise<Answer> promise_;
};

struct Call {
  bool handled = false;
  std::shared_ptr<RecordingReply> reply;
  std::future<Answer> answer;
};

inline Call invoke(shell::Plugin& plugin, App& app, const std::string& command,
                   shell::Json args = shell::Json::object(), const std::string& window = "main") {
  Call c;
  c.reply = std::make_shared<RecordingReply>();
  c.answer = c.reply->future();
  shell::Invocation inv;
  inv.plugin = plugin.id;
  inv.command = command;
  inv.args = std::move(args);
  inv.window = window;
  inv.webview = window;
  inv.app = &app;
  inv.reply = c.reply;
  c.handled = plugin.invoke(inv);
  return c;
}

// Waits for the answer while serving the main-thread queue.
inline Answer await(App& app, Call& c) {
  app.pump_until([&] {
    return c.answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  return c.answer.get();
}

}  // namespace fake
