#pragma once
// The native log: standard output, the log file and the windows, in that
// order. Records written before the logging plugin is set up are dropped.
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

// Deletes the file when it is larger than `limit` bytes. Returns true if deleted.
bool trim_log_file(const std::filesystem::path& file, std::uintmax_t limit = 40000);

using LogEmitter = std::function<void(LogLevel, const std::string& line, const std::string& message)>;

// Opens the log file for appending (creating folders) and enables the three targets.
// Returns an error text, empty on success.
std::string start_native_log(const std::filesystem::path& file, LogEmitter to_windows);
void stop_native_log();
bool native_log_started();

void log(LogLevel level, std::string_view target, std::string_view message);

inline void log_error(std::string_view target, std::string_view m) { log(LogLevel::Error, target, m); }
inline void log_warn(std::string_view target, std::string_view m) { log(LogLevel::Warn, target, m); }
inline void log_info(std::string_view target, std::string_view m) { log(LogLevel::Info, target, m); }
inline void log_debug(std::string_view target, std::string_view m) { log(LogLevel::Debug, target, m); }

}  // namespace shell
