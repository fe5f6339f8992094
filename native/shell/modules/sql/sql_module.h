#pragma once
// "sql": SQLite databases named "sqlite:<file>", opened by `load` and used
// by `execute`, `select` and `close`. A relative file lies in the
// application data folder.
#include <filesystem>

#include "shell/core/plugin.h"

namespace shell::modules {

shell::Plugin sql_module(std::filesystem::path app_data_dir);

// The file SQLite opens for a database name; throws SqlError for a name
// that does not start with "sqlite:".
std::string database_file(const std::filesystem::path& app_data_dir, const std::string& db);

}  // namespace shell::modules
