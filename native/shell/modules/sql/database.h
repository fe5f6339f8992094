#pragma once
// One SQLite connection. Statements are prepared one at a time with every
// value bound, never spliced into the text; extension loading and ATTACH
// are refused.
#include <atomic>
#include <chrono>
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

  // Writes what the write-ahead log holds into the file and closes, once the
  // statement running now has ended; one still running at `deadline` is
  // interrupted (its transaction rolled back). False when even that did not
  // end it within `grace`: the connection stays open. Calls after a close
  // fail.
  using Clock = std::chrono::steady_clock;
  bool close(Clock::time_point deadline, Clock::duration grace);

  // The log's pages are written into the file by a checkpoint of their own,
  // never inside a commit: SQLite's automatic one ran in the commit that
  // crossed its 1000 pages, every second megabyte copied, and cost that
  // commit 30-120 ms (two syncs and the copy; load 30 on 8 cores).
  static constexpr int kCheckpointPages = 1000;
  // True once when the log has grown past kCheckpointPages since the last
  // checkpoint: the caller then runs `checkpoint` away from the statement's answer.
  bool claim_checkpoint();
  // A passive checkpoint: it writes what no reader still needs and waits for
  // no one. A statement still running meanwhile keeps its turn first.
  void checkpoint();

 private:
  static int busy(void* self, int tries);
  static int committed(void* self, sqlite3*, const char*, int pages);
  sqlite3* open_db();  // the handle for a call, under mutex_; throws once closed

  std::timed_mutex mutex_;  // one call at a time, so changes() belongs to it
  sqlite3* db_ = nullptr;
  std::atomic<bool> closing_{false};
  std::atomic<int> log_pages_{0};
  std::atomic<bool> checkpoint_claimed_{false};
};

// What a check of a database file found: whether its rows can be read and,
// when not, SQLite's own words. Entries of the schema that this SQLite
// cannot read are passed over, as every connection passes them over.
struct FileCheck {
  bool damaged = false;
  std::string why;
};
// Opens `file` without creating it and runs SQLite's quick check. Throws
// SqlError when the file cannot be opened or checked for another reason (a
// lock, a missing file).
FileCheck check_database_file(const std::string& file);

}  // namespace shell::modules
