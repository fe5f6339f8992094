#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/json.h"
#include "shell/core/outcome.h"

namespace shell {

class App;

// One-shot reply channel of a command call. The first answer wins; later
// ones are dropped, so a call is never answered twice.
class Reply {
 public:
  virtual ~Reply() = default;
  void resolve(Json value);
  void reject(std::string error);
  void answer(const Outcome& o) { o.ok ? resolve(o.value) : reject(o.error); }
  bool answered() const;

 protected:
  virtual void deliver(bool ok, const Json& value, const std::string& error) = 0;

 private:
  std::atomic_flag done_ = ATOMIC_FLAG_INIT;
};

// Where a call came from.
struct CallOrigin {
  bool local = true;  // a page the application serves itself
  std::string url;    // the page's URL
  std::uint64_t call = 0;  // the page channel's number for the call, which its time marks carry
  std::uint64_t page = 0;  // the window's document that called: each load counts one
};

// Scope values handed to a module with an admitted call.
struct CallScopes {
  std::vector<Json> command_allow;  // `allow` values of the call's command scopes
  std::vector<Json> command_deny;
  std::vector<Json> global_allow;   // the module's global scope
  std::vector<Json> global_deny;
};

struct Invocation {
  std::string plugin;       // id, the text between "plugin:" and "|"
  std::string command;      // the text after "|"
  Json args = Json::object();
  std::string window;       // label of the calling window
  std::string webview;      // label of the calling webview
  CallOrigin origin;
  CallScopes scopes;
  App* app = nullptr;
  std::shared_ptr<Reply> reply;
};

// A plugin: an id, a command handler that reports whether it knew the name,
// and an optional set-up step (returns an error text, empty for success).
struct Plugin {
  std::string id;
  std::function<bool(Invocation&)> invoke;
  std::function<std::string(App&)> setup;
  // The names `invoke` answers, in table order (plugins built with make_plugin).
  std::vector<std::string> commands;
};

// Commands as data: a table of names and bodies. `Task` bodies run on the
// worker pool; `Inline` bodies run in the dispatcher before it returns.
enum class RunOn { Task, Inline };

struct Command {
  std::string name;
  RunOn run = RunOn::Task;
  std::function<Outcome(Invocation&)> body;
};

Plugin make_plugin(std::string id, std::vector<Command> commands,
                   std::function<std::string(App&)> setup = {});

// The names a plugin built with make_plugin answers, in table order.
std::vector<std::string> command_names(const std::vector<Command>& commands);

}  // namespace shell
