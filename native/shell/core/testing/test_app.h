#pragma once
// The shell's App as unit tests of plugins and modules see it: a real worker
// pool, main-thread work run at once, recorded events and exits, and the
// arguments, window labels and configuration a test sets. Tests that need
// windows or a main thread of their own derive from it.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/core/app.h"
#include "shell/core/plugin.h"
#include "shell/core/worker_pool.h"

namespace shell::testing {

class TestApp : public shell::App {
 public:
  explicit TestApp(unsigned threads = 2) : pool_(threads) {}

  void deliver(const std::string*, const std::string& event, const Json& payload) override {
    std::lock_guard lock(mutex_);
    emitted.emplace_back(event, payload);
    cv_.notify_all();
  }
  shell::WorkerPool& pool() override { return pool_; }
  void run_on_main(std::function<void()> fn) override { fn(); }
  bool on_main_thread() const override { return main_thread; }
  std::shared_ptr<shell::Window> window(const std::string&) override { return nullptr; }
  std::vector<std::string> window_labels() const override { return labels; }
  void exit(int code) override {
    std::lock_guard lock(mutex_);
    exit_codes.push_back(code);
  }
  const std::vector<std::string>& args() const override { return argv; }
  Json plugin_config(std::string_view plugin) const override {
    auto it = config.find(std::string(plugin));
    return it == config.end() ? Json() : *it;
  }

  // Events seen so far with this name, and their payloads.
  std::size_t count(const std::string& event) const {
    std::lock_guard lock(mutex_);
    return count_locked(event);
  }
  std::vector<Json> payloads(const std::string& event) const {
    std::lock_guard lock(mutex_);
    std::vector<Json> out;
    for (const auto& e : emitted)
      if (e.first == event) out.push_back(e.second);
    return out;
  }
  // Waits until at least `n` such events have arrived; false on timeout.
  bool wait_count(const std::string& event, std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return count_locked(event) >= n; });
  }

  std::vector<std::string> argv{"/usr/bin/tervox"};
  std::vector<std::string> labels{"main"};
  Json config = Json::object();  // plugin configuration entries by plugin name
  bool main_thread = true;       // what on_main_thread() answers
  // Read these once the calls that add to them have been answered.
  std::vector<std::pair<std::string, Json>> emitted;
  std::vector<int> exit_codes;

 private:
  std::size_t count_locked(const std::string& event) const {
    std::size_t n = 0;
    for (const auto& e : emitted) n += e.first == event;
    return n;
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  shell::WorkerPool pool_;
};

// A reply whose answer a test waits for.
class PromiseReply : public shell::Reply {
 public:
  std::future<shell::Outcome> future() { return promise_.get_future(); }

 protected:
  void deliver(bool ok, const Json& value, const std::string& error) override {
    promise_.set_value(ok ? shell::Outcome::success(value) : shell::Outcome::failure(error));
  }

 private:
  std::promise<shell::Outcome> promise_;
};

// The call the dispatcher would make of `command` from the main window.
inline shell::Invocation invocation(const shell::Plugin& plugin, shell::App& app, const std::string& command,
                                    Json args, shell::CallScopes scopes, std::shared_ptr<shell::Reply> reply) {
  shell::Invocation inv;
  inv.plugin = plugin.id;
  inv.command = command;
  inv.args = std::move(args);
  inv.window = "main";
  inv.webview = "main";
  inv.scopes = std::move(scopes);
  inv.app = &app;
  inv.reply = std::move(reply);
  return inv;
}

}  // namespace shell::testing
