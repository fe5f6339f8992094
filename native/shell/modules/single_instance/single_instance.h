#pragma once
// One running instance per user: the first start holds a lock and listens
// on a Unix socket in a private runtime folder; a later start hands over its
// arguments and working folder and ends with exit code 0.
#include <chrono>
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

using MessageFn = std::function<void(std::vector<std::string>, std::string)>;

// Listens on `socket_path` (its folder is created with mode 0700) until the process
// ends; each hand-over reaches `on_message` on a background thread. Returns an error text.
std::string listen_for_instances(const std::filesystem::path& socket_path, MessageFn on_message);

// Takes the lock of the one running instance (an exclusive flock on
// `lock_path`, kept until the process ends). -1 with `error` empty when
// another process holds it, with `error` set when it cannot be taken.
int claim_instance_lock(const std::filesystem::path& lock_path, std::string& error);

enum class InstanceStart { First, HandedOver, Unanswered };

// Decides, in the runtime folder, whether this process is the one instance
// (it then listens for later starts) or hands `args` and `cwd` over to it.
// Unanswered: another process holds the lock but took no hand-over within
// `patience` (the plugin then ends with exit code 1: a running instance
// stuck before its listener is not a reason to start a second).
// `warning` tells what did not work but did not stop the start.
InstanceStart start_or_hand_over(const std::filesystem::path& runtime, const std::vector<std::string>& args,
                                 const std::string& cwd, MessageFn on_message, std::string& warning,
                                 std::chrono::milliseconds patience = std::chrono::seconds(10));

// The plugin: its set-up step ends a second process (exit code 0) or starts listening;
// hand-overs reach `callback` on the main thread.
Plugin single_instance_plugin(const std::string& identifier, SecondInstanceFn callback);

}  // namespace shell
