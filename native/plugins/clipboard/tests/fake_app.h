#pragma once
// A stand-in application for plugin tests: a real worker pool, recorded
// events, and a call helper that waits for the reply.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/core/app.h"
#include "shell/core/plugin.h"
#include "shell/core/worker_pool.h"

namespace clipboard_test {

class FakeApp : public shell::App {
 public:
  FakeApp();
  ~FakeApp() override;

  void emit(const std::string& event, const shell::Json& payload) override;
  void emit_to(const std::string&, const std::string& event, const shell::Json& payload) override {
    emit(event, payload);
  }
  shell::WorkerPool& pool() override { return *pool_; }
  void run_on_main(std::function<void()> fn) override { fn(); }
  bool on_main_thread() const override { return true; }
  std::shared_ptr<shell::Window> window(const std::string&) override { return nullptr; }
  std::vector<std::string> window_labels() const override { return {"main", "preference", "agent"}; }
  void exit(int) override {}
  const std::vector<std::string>& args() const override { return args_; }

  // Events seen so far with this name.
  size_t count(const std::string& event) const;
  // Waits until at least `n` such events have arrived; false on timeout.
  bool wait_count(const std::string& event, size_t n, std::chrono::milliseconds timeout) const;
  std::vector<shell::Json> payloads(const std::string& event) const;

 private:
  std::unique_ptr<shell::WorkerPool> pool_;
  std::vector<std::string> args_;
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  std::vector<std::pair<std::string, shell::Json>> events_;
};

struct CallResult {
  bool handled = false;
  bool ok = false;
  shell::Json value;
  std::string error;
};

// Invokes `command` of `plugin` as the shell would and waits for its reply.
CallResult call(shell::Plugin& plugin, shell::App& app, const std::string& command,
                shell::Json args = shell::Json::object());

}  // namespace clipboard_test
