#include "shell/core/log.h"

#include "shell/core/utf8.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

namespace shell {

namespace {
struct LogState {
  std::mutex mutex;
  bool started = false;
  std::ofstream file;
  bool to_stderr = false;  // in place of a file that cannot be written
  LogEmitter to_windows;
};
LogState& state() {
  static LogState s;
  return s;
}
}  // namespace

std::string_view level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Error: return "ERROR";
    case LogLevel::Warn: return "WARN";
    case LogLevel::Info: return "INFO";
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Trace: return "TRACE";
  }
  return "INFO";
}

std::string format_log_line(std::time_t utc, std::string_view target, LogLevel level,
                            std::string_view message) {
  std::tm tm{};
  gmtime_r(&utc, &tm);
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d][%02d:%02d:%02d]", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string line = stamp;
  line.append("[").append(target).append("][").append(level_name(level)).append("] ").append(message);
  return line;
}

std::string cap_log_message(std::string_view message, std::size_t limit) {
  if (message.size() <= limit) return std::string(message);
  // Cut at the start of a character so the kept part stays valid UTF-8.
  const std::size_t keep = utf8_char_start_before(message, limit);
  std::string out(message.substr(0, keep));
  out += "\xE2\x80\xA6 [" + std::to_string(message.size() - keep) + " bytes dropped]";
  return out;
}

bool trim_log_file(const std::filesystem::path& file, std::uintmax_t limit) {
  std::error_code ec;
  auto size = std::filesystem::file_size(file, ec);
  if (ec || size <= limit) return false;
  return std::filesystem::remove(file, ec);
}

std::string start_native_log(const std::filesystem::path& file, LogEmitter to_windows) {
  auto& s = state();
  std::string problem;
  {
    std::lock_guard lock(s.mutex);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      problem = "cannot create log folder " + file.parent_path().string() + ": " + ec.message();
    } else {
      trim_log_file(file);
      s.file.open(file, std::ios::app);
      if (!s.file) problem = "cannot open log file " + file.string();
    }
    // A read-only or full disk must not keep the program from starting: the
    // records the file would hold go to standard error instead.
    s.to_stderr = !problem.empty();
    s.to_windows = std::move(to_windows);
    s.started = true;
  }
  if (!problem.empty()) log(LogLevel::Warn, "log", problem + "; the log goes to standard error");
  return problem;
}

void stop_native_log() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.started = false;
  s.to_stderr = false;
  s.to_windows = nullptr;
  if (s.file.is_open()) s.file.close();
}

bool native_log_started() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.started;
}

void log(LogLevel level, std::string_view target, std::string_view message) {
  auto& s = state();
  LogEmitter emitter;
  std::string line;
  std::string capped = cap_log_message(message);
  {
    std::lock_guard lock(s.mutex);
    if (!s.started) return;
    line = format_log_line(std::time(nullptr), cap_log_message(target, 256), level, capped);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (s.file.is_open()) {
      s.file << line << '\n';
      s.file.flush();
    } else if (s.to_stderr) {
      std::fwrite(line.data(), 1, line.size(), stderr);
      std::fputc('\n', stderr);
    }
    emitter = s.to_windows;
  }
  // Outside the lock: emitting may log in turn.
  if (emitter) emitter(level, line, capped);
}

}  // namespace shell
