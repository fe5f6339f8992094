#pragma once
// "sql": SQLite databases named "sqlite:<file>", opened by `load` and used
// by `execute`, `select` and `close`, which also moves a damaged file out of
// the way. A relative file lies in the application data folder. Each page
// (one document of one window) has connections of its own, a bounded number,
// closed when the document ends; every connection is closed (its log written
// into the file) when the process ends.
//
// Setting aside moves only a file inside the data folder, or inside the
// folder the user keeps the history in, that the asking page opened (or
// tried to) itself, one at a time, and only once SQLite's
// check finds the file damaged (or a folder stands in its place; or, with
// `foreign`, the page's own open file still stands there). Every window
// hears of it by "plugin:sql://set-aside" {file, keptAt}.
#include <compare>
#include <cstddef>
#include <string_view>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "shell/core/native_events.h"
#include "shell/core/plugin.h"

namespace shell::modules {

// The folder the user keeps the history in, when it is not the data folder;
// asked at each set-aside, since it may change while the program runs.
using SaveFolder = std::function<std::optional<std::filesystem::path>()>;

shell::Plugin sql_module(std::filesystem::path app_data_dir, SaveFolder save_folder = {});
// The same, with another bound on the databases one page holds open.
shell::Plugin sql_module(std::filesystem::path app_data_dir, std::size_t max_open_per_page,
                         SaveFolder save_folder = {});

inline const shell::NativeEvent kSetAsideEvent{"plugin:sql://set-aside"};

// Whose connection: a window's label and the number of its document.
struct Page {
  std::string window;
  std::uint64_t number = 0;
  auto operator<=>(const Page&) const = default;
};

// Moves a database file (or whatever stands at its path) to "<file>.damaged",
// or "<file>.damaged-N" when that is taken, its write-ahead log with it;
// answers the new path. Throws SqlError.
std::string set_aside_database_file(const std::string& file);

// The file SQLite opens for a database name; throws SqlError for a name
// that does not start with "sqlite:".
std::string database_file(const std::filesystem::path& app_data_dir, const std::string& db);

}  // namespace shell::modules
