#pragma once
// The native log: standard output, the log file and the windows, in that
// order. Records written before the logging plugin is set up are dropped.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace shell {

enum class LogLevel { Error = 1, Warn, Info, Debug, Trace };

std::string_view level_name(LogLevel level);
// "[2026-12-15][03:04:05][target][INFO] message"
std::string format_log_line(std::time_t utc, std::string_view target, LogLevel level,
                            std::string_view message);

// Longest message a record keeps, in bytes. The log file is started afresh
// past 40,000 bytes, so one record may take only a small share of that.
inline constexpr std::size_t kMaxLogMessageBytes = 4096;
// The message cut to `limit` bytes on a UTF-8 character boundary, the rest
// replaced by "… [N bytes dropped]"; shorter messages as they are.
std::string cap_log_message(std::string_view message, std::size_t limit = kMaxLogMessageBytes);

// Deletes the file when it is larger than `limit` bytes. Returns true if deleted.
bool trim_log_file(const std::filesystem::path& file, std::uintmax_t limit = 40000);

using LogEmitter = std::function<void(LogLevel, const std::string& line, const std::string& message)>;

// Opens the log file for appending (creating folders) and enables the three
// targets. A file that cannot be opened gives way to standard error; the log
// starts either way. Returns what kept the file from opening, empty when none.
std::string start_native_log(const std::filesystem::path& file, LogEmitter to_windows);
void stop_native_log();
bool native_log_started();

void log(LogLevel level, std::string_view target, std::string_view message);

inline void log_error(std::string_view target, std::string_view m) { log(LogLevel::Error, target, m); }
inline void log_warn(std::string_view target, std::string_view m) { log(LogLevel::Warn, target, m); }
inline void log_info(std::string_view target, std::string_view m) { log(LogLevel::Info, target, m); }
inline void log_debug(std::string_view target, std::string_view m) { log(LogLevel::Debug, target, m); }

}  // namespace shell
