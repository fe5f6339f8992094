#include "fake_app.h"

#include <future>

namespace clipboard_test {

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
