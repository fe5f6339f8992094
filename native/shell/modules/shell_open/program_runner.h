#pragma once
// Runs a program from an argument list (never through a shell) and
// collects its output.
#include <optional>
#include <string>
#include <vector>

namespace shell::modules {

struct ProgramResult {
  std::optional<int> code;    // exit code; unset when a signal ended it
  std::optional<int> signal;  // the signal that ended it
  std::string stdout_text, stderr_text;
};

// `argv[0]` is the program file (a path, or a name looked up on PATH when it
// holds no "/"). Throws std::runtime_error when it cannot be started.
ProgramResult run_program(const std::vector<std::string>& argv, const std::string& cwd = {});

}  // namespace shell::modules
