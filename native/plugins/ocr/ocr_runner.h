#pragma once
// What system_ocr is made of: reading the program's first line, and running
// the program under a time limit and a bound on how many run at once.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/core/outcome.h"
#include "shell/core/plugin.h"
#include "shell/core/utf8.h"

namespace ocr {

using shell::utf8_lossy;

// Length of the first line in `bytes`, terminator included: up to the first
// line feed, or when there is none the first carriage return. Nothing when
// the bytes hold neither.
std::optional<std::size_t> first_line_length(std::string_view bytes);

// The program "ocr" in the folder of the running executable.
// Error text when that folder cannot be found.
std::optional<std::filesystem::path> program_beside_executable(std::string& error);

struct RunReport {
  int pid = -1;
  bool timed_out = false;  // ended by us at the time limit
  int wait_status = 0;     // as waitpid reports it
};

// Starts `program` with `image` as its one argument and answers `on_answer`
// once, at the first thing it produces: its first standard-output line, or ""
// for anything else (a standard-error line, the end, the time limit). A start
// failure answers the error. Returns only after the program has ended and
// been reaped; one still running at `timeout` is killed with its group.
shell::Outcome run_first_line(const std::filesystem::path& program, const std::string& image,
                              std::chrono::milliseconds timeout,
                              const std::function<void(const shell::Outcome&)>& on_answer,
                              RunReport* report = nullptr);

struct OcrSettings {
  std::optional<std::filesystem::path> program;  // default: beside the executable
  std::chrono::milliseconds timeout{30000};
  unsigned max_running = 4;
};

shell::Plugin ocr_plugin(OcrSettings settings);

}  // namespace ocr
