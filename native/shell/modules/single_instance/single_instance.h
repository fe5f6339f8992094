#pragma once
// One running instance per user: the first start listens on a Unix socket
// in a private runtime folder; a later start hands over its arguments and
// working folder and ends with exit code 0.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/core/plugin.h"

namespace shell {

class App;

using SecondInstanceFn =
    std::function<void(App&, const std::vector<std::string>& args, const std::string& cwd)>;

// Sends args/cwd to a running instance listening on `socket_path`. True when one took them.
bool hand_over_to_running_instance(const std::filesystem::path& socket_path,
                                   const std::vector<std::string>& args, const std::string& cwd);

// Listens on `socket_path` (its folder is created with mode 0700) until the process
// ends; each hand-over reaches `on_message` on a background thread. Returns an error text.
std::string listen_for_instances(const std::filesystem::path& socket_path,
                                 std::function<void(std::vector<std::string>, std::string)> on_message);

// The plugin: its set-up step ends a second process (exit code 0) or starts listening;
// hand-overs reach `callback` on the main thread.
Plugin single_instance_plugin(const std::string& identifier, SecondInstanceFn callback);

}  // namespace shell
