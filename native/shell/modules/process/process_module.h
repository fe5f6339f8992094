#pragma once
// "process": ends the program with a code, or starts it anew.
#include <functional>
#include <string>
#include <vector>

#include "shell/core/plugin.h"

namespace shell::modules {

// Starts `exe` with `argv` once this process has ended (so a single-instance
// check in the new process finds no running instance). An error text, empty
// on success.
std::string relaunch_when_gone(const std::string& exe, const std::vector<std::string>& argv);

struct ProcessOptions {
  std::string executable = "/proc/self/exe";
  std::function<std::string(const std::string&, const std::vector<std::string>&)> relaunch = relaunch_when_gone;
};

shell::Plugin process_module(ProcessOptions options = {});

}  // namespace shell::modules
