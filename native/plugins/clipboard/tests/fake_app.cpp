#include "fake_app.h"

#include <future>

namespace clipboard_test {

FakeApp::FakeApp() : pool_(std::make_unique<shell::WorkerPool>(4)) {}
FakeApp::~FakeApp() = default;

void FakeApp::emit(const std::string& event, const shell::Json& payload) {
  std::lock_guard lock(mutex_);
  events_.emplace_back(event, payload);
  cv_.notify_all();
}

size_t FakeApp::count(const std::string& event) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (const auto& e : events_) n += e.first == event;
  return n;
}

bool FakeApp::wait_count(const std::string& event, size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, timeout, [&] {
    size_t k = 0;
    for (const auto& e : events_) k += e.first == event;
    return k >= n;
  });
}

std::vector<shell::Json> FakeApp::payloads(const std::string& event) const {
  std::lock_guard lock(mutex_);
  std::vector<shell::Json> out;
  for (const auto& e : events_) {
    if (e.first == event) out.push_back(e.second);
  }
  return out;
}

namespace {

class PromiseReply : public shell::Reply {
 public:
  std::promise<CallResult> promise;

 protected:
  void deliver(bool ok, const shell::Json& value, const std::string& error) override {
    CallResult r;
    r.handled = true;
    r.ok = ok;
    r.value = value;
    r.error = error;
    promise.set_value(std::move(r));
  }
};

}  // namespace

CallResult call(shell::Plugin& plugin, shell::App& app, const std::string& command, shell::Json args) {
  auto reply = std::make_shared<PromiseReply>();
  auto future = reply->promise.get_future();
  shell::Invocation inv;
  inv.plugin = plugin.id;
  inv.command = command;
  inv.args = std::move(args);
  inv.window = "main";
  inv.webview = "main";
  inv.app = &app;
  inv.reply = reply;
  if (!plugin.invoke(inv)) return CallResult{};
  if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    return CallResult{true, false, nullptr, "no reply"};
  }
  return future.get();
}

}  // namespace clipboard_test
