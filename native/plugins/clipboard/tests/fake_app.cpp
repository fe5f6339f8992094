#include "fake_app.h"

#include <future>

namespace clipboard_test {

CallResult call(shell::Plugin& plugin, shell::App& app, const std::string& command, shell::Json args) {
  auto reply = std::make_shared<shell::testing::PromiseReply>();
  auto answer = reply->future();
  auto inv = shell::testing::invocation(plugin, app, command, std::move(args), {}, reply);
  if (!plugin.invoke(inv)) return CallResult{};
  if (answer.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    return CallResult{true, false, nullptr, "no reply"};
  }
  auto outcome = answer.get();
  return CallResult{true, outcome.ok, outcome.value, outcome.error};
}

}  // namespace clipboard_test
