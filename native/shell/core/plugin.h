#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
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

// A named argument a command reads: its key, the kind of value it takes
// ("string", "number", "boolean", "string[]", "object", "any"), and whether
// it may be absent or null.
struct ArgDecl {
  std::string key;
  std::string kind;
  bool optional = false;
};

// A row's command and the arguments it reads, as far as the row knows them:
// rows built from argument specs know; a hand-written body does not.
struct CommandSignature {
  std::string name;
  std::optional<std::vector<ArgDecl>> args;
  // The kind of value it answers, when the row says (ArgDecl's kinds, or "null").
  std::optional<std::string> answers;
};

// A plugin: an id, a command handler that reports whether it knew the name,
// and an optional set-up step (returns an error text, empty for success).
struct Plugin {
  std::string id;
  std::function<bool(Invocation&)> invoke;
  std::function<std::string(App&)> setup;
  // The names `invoke` answers, in table order (plugins built with make_plugin).
  std::vector<std::string> commands;
  // The same rows with the arguments each reads, for checking against the catalogues.
  std::vector<CommandSignature> signatures;
};

// Commands as data: a table of names and bodies. `Task` bodies run on the
// worker pool; `Inline` bodies run in the dispatcher before it returns.
enum class RunOn { Task, Inline };

// A command body, and the arguments it reads when it was built from specs.
struct CommandBody {
  std::function<Outcome(Invocation&)> run;
  std::optional<std::vector<ArgDecl>> args;
  std::optional<std::string> answers;

  CommandBody() = default;
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, CommandBody> &&
                                              std::is_invocable_r_v<Outcome, F&, Invocation&>>>
  CommandBody(F body) : run(std::move(body)) {}
  CommandBody(std::function<Outcome(Invocation&)> body, std::vector<ArgDecl> reads)
      : run(std::move(body)), args(std::move(reads)) {}

  Outcome operator()(Invocation& call) const { return run(call); }
  explicit operator bool() const { return static_cast<bool>(run); }
};

struct Command {
  std::string name;
  RunOn run = RunOn::Task;
  CommandBody body;
};

Plugin make_plugin(std::string id, std::vector<Command> commands,
                   std::function<std::string(App&)> setup = {});

// The names a plugin built with make_plugin answers, in table order.
std::vector<std::string> command_names(const std::vector<Command>& commands);

}  // namespace shell
