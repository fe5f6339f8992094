#pragma once
// Calls a module's commands the way the dispatcher does, for the modules'
// tests: a real worker pool, an argument object, scopes, and a wait for the
// one answer.
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/core/app.h"
#include "shell/core/plugin.h"
#include "shell/core/worker_pool.h"

namespace shell::testing {

class HarnessApp : public shell::App {
 public:
  HarnessApp() : pool_(4) {}
  void emit(const std::string& event, const Json& payload) override {
    std::lock_guard lock(mutex_);
    emitted.emplace_back(event, payload);
  }
  void emit_to(const std::string&, const std::string& event, const Json& payload) override {
    emit(event, payload);
  }
  shell::WorkerPool& pool() override { return pool_; }
  void run_on_main(std::function<void()> fn) override { fn(); }
  bool on_main_thread() const override { return false; }
  std::shared_ptr<shell::Window> window(const std::string&) override { return nullptr; }
  std::vector<std::string> window_labels() const override { return {"main"}; }
  void exit(int code) override {
    std::lock_guard lock(mutex_);
    exit_codes.push_back(code);
  }
  const std::vector<std::string>& args() const override { return argv; }
  Json plugin_config(std::string_view plugin) const override {
    auto it = config.find(std::string(plugin));
    return it == config.end() ? Json() : *it;
  }

  std::vector<std::string> argv{"/usr/bin/tervox"};
  Json config = Json::object();  // plugin configuration entries by plugin name
  std::vector<int> exit_codes;
  std::vector<std::pair<std::string, Json>> emitted;

 private:
  std::mutex mutex_;
  shell::WorkerPool pool_;
};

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

// Runs one command and waits for its answer. An unknown command name gives
// the failure "unknown command".
inline shell::Outcome call(shell::Plugin& plugin, HarnessApp& app, const std::string& command,
                           Json args = Json::object(), shell::CallScopes scopes = {}) {
  auto reply = std::make_shared<PromiseReply>();
  auto answer = reply->future();
  shell::Invocation inv;
  inv.plugin = plugin.id;
  inv.command = command;
  inv.args = std::move(args);
  inv.window = "main";
  inv.webview = "main";
  inv.scopes = std::move(scopes);
  inv.app = &app;
  inv.reply = reply;
  if (!plugin.invoke(inv)) return shell::Outcome::failure("unknown command");
  return answer.get();
}

}  // namespace shell::testing
