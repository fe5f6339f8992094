#pragma once
// One SQLite connection. Statements are prepared one at a time with every
// value bound, never spliced into the text; extension loading and ATTACH
// are refused.
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "shell/core/json.h"

struct sqlite3;

namespace shell::modules {

struct SqlError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ExecuteResult {
  std::int64_t rows_affected = 0;
  std::int64_t last_insert_id = 0;
};

class Database {
 public:
  // Opens or creates `file` (a path, ":memory:" or a "file:" URI).
  // Throws SqlError.
  explicit Database(const std::string& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // `sql` must hold exactly one statement; `values` is a JSON array bound to
  // its parameters (?, ?N or $N). Throws SqlError.
  ExecuteResult execute(const std::string& sql, const Json& values);
  // Rows as objects keyed by column name. Throws SqlError.
  Json select(const std::string& sql, const Json& values);

 private:
  std::mutex mutex_;  // one call at a time, so changes() belongs to it
  sqlite3* db_ = nullptr;
};

}  // namespace shell::modules
