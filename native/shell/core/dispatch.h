#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/context.h"
#include "shell/core/plugin.h"

namespace shell {

class App;

struct CommandKey {
  std::string plugin;
  std::string command;
};
// "plugin:<id>|<name>" → {id, name}; anything else → nullopt.
std::optional<CommandKey> parse_command_key(std::string_view key);

// Routes page calls: admission first, then the plugin or module with that id.
// Every call is answered exactly once.
class Dispatcher {
 public:
  Dispatcher(App& app, AdmitFn admit, std::vector<Plugin> plugins, std::vector<Plugin> modules);

  void dispatch(std::string_view key, Json args, std::string window, std::string webview, CallOrigin origin,
                std::shared_ptr<Reply> reply);

  const std::vector<Plugin>& plugins() const { return plugins_; }

 private:
  App& app_;
  AdmitFn admit_;
  std::vector<Plugin> plugins_;
  std::vector<Plugin> modules_;
};

}  // namespace shell
