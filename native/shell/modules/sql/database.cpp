#include "database.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <thread>

#include "codec.h"

namespace shell::modules {

namespace {

std::string error_text(sqlite3* db, int rc) {
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return "error returned from database: (code: " + std::to_string(sqlite3_extended_errcode(db)) +
         ") " + msg;
}

bool iequals(const char* a, std::string_view b) {
  if (!a || std::strlen(a) != b.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

// Pages must not reach other files or native code through SQL.
int authorize(void*, int action, const char* a, const char* b, const char*, const char*) {
  switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
      return SQLITE_DENY;
    case SQLITE_FUNCTION:
      return iequals(b, "load_extension") ? SQLITE_DENY : SQLITE_OK;
    default:
      (void)a;
      return SQLITE_OK;
  }
}

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

bool parse_index(const char* digits, long& out) {
  if (!*digits) return false;
  long v = 0;
  for (const char* p = digits; *p; ++p) {
    if (*p < '0' || *p > '9' || v > 1000000) return false;
    v = v * 10 + (*p - '0');
  }
  out = v;
  return v > 0;
}

void bind_value(sqlite3* db, sqlite3_stmt* stmt, int index, const Json& v) {
  int rc = SQLITE_OK;
  switch (v.type()) {
    case Json::value_t::null:
      rc = sqlite3_bind_null(stmt, index);
      break;
    case Json::value_t::boolean:
      rc = sqlite3_bind_int64(stmt, index, v.get<bool>() ? 1 : 0);
      break;
    case Json::value_t::number_integer:
      rc = sqlite3_bind_int64(stmt, index, v.get<std::int64_t>());
      break;
    case Json::value_t::number_unsigned: {
      auto u = v.get<std::uint64_t>();
      rc = u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? sqlite3_bind_int64(stmt, index, static_cast<std::int64_t>(u))
               : sqlite3_bind_double(stmt, index, static_cast<double>(u));
      break;
    }
    case Json::value_t::number_float: {
      double d = v.get<double>();
      // Whole numbers from the page (JavaScript has only doubles) stay integers.
      if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.007199254740992e15)
        rc = sqlite3_bind_int64(stmt, index, static_cast<std::int64_t>(d));
      else
        rc = sqlite3_bind_double(stmt, index, d);
      break;
    }
    case Json::value_t::string: {
      const auto& s = v.get_ref<const std::string&>();
      rc = sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      break;
    }
    default:
      throw SqlError("unsupported value for parameter " + std::to_string(index) +
                     ": only null, booleans, numbers and strings can be bound");
  }
  if (rc != SQLITE_OK) throw SqlError(error_text(db, rc));
}

void bind_all(sqlite3* db, sqlite3_stmt* stmt, const Json& values) {
  if (!values.is_array()) throw SqlError("values must be a list");
  int count = sqlite3_bind_parameter_count(stmt);
  std::size_t highest = 0;
  for (int i = 1; i <= count; ++i) {
    const char* name = sqlite3_bind_parameter_name(stmt, i);
    std::size_t value_index;
    long n = 0;
    if (!name || name[0] == '?') {
      // "?" and "?N" take the parameter's own index.
      value_index = static_cast<std::size_t>(i - 1);
    } else if (name[0] == '$' && parse_index(name + 1, n)) {
      value_index = static_cast<std::size_t>(n - 1);
    } else {
      throw SqlError(std::string("named parameter ") + name +
                     " is not supported; use ?, ?N or $N");
    }
    if (value_index >= values.size())
      throw SqlError("no value for parameter " + std::to_string(value_index + 1) + " (" +
                     std::to_string(values.size()) + " values given)");
    highest = std::max(highest, value_index + 1);
    bind_value(db, stmt, i, values[value_index]);
  }
  if (values.size() > highest)
    throw SqlError(std::to_string(values.size()) + " values given for a statement with " +
                   std::to_string(highest) + " parameters");
}

// Prepares exactly one statement from `sql`.
void prepare_one(sqlite3* db, const std::string& sql, Statement& st) {
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size() + 1), 0, &st.stmt, &tail);
  if (rc != SQLITE_OK) throw SqlError(error_text(db, rc));
  if (!st.stmt) throw SqlError("the query holds no statement");
  // The tail may hold only white space, semicolons and comments.
  const char* end = sql.c_str() + sql.size();
  while (tail && tail < end) {
    Statement extra;
    const char* next = nullptr;
    rc = sqlite3_prepare_v3(db, tail, static_cast<int>(end - tail + 1), 0, &extra.stmt, &next);
    if (rc != SQLITE_OK || extra.stmt)
      throw SqlError("the query holds more than one statement; send one statement per call");
    if (next == tail) break;
    tail = next;
  }
}

// An entry of the schema this SQLite cannot read (made by a newer one, or
// written by hand) fails every statement of the file with this text, though
// the rows of every other table are sound.
bool unreadable_schema(sqlite3* db, int rc) {
  return (rc & 0xff) == SQLITE_CORRUPT && std::strncmp(sqlite3_errmsg(db), "malformed database schema", 25) == 0;
}

// Loads the schema without the entries it cannot read: with schema errors
// allowed, one failed statement leaves the readable part loaded for the
// next. Writing the schema table stays off.
void pass_over_unreadable_schema(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
  sqlite3_exec(db, "SELECT 1 FROM sqlite_schema LIMIT 0;", nullptr, nullptr, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 0, nullptr);
}

// Runs `step` (which prepares and runs one statement and throws SqlError), a
// second time after passing over a schema entry that could not be read; the
// statement did not run the first time.
template <class F>
auto with_readable_schema(sqlite3* db, F step) {
  try {
    return step();
  } catch (const SqlError&) {
    if (!unreadable_schema(db, sqlite3_extended_errcode(db))) throw;
  }
  pass_over_unreadable_schema(db);
  return step();
}

Json column_value(sqlite3_stmt* stmt, int col) {
  switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
      return sqlite3_column_int64(stmt, col);
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, col);
    case SQLITE_TEXT: {
      auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
      return utf8_lossy(std::string_view(p, sqlite3_column_bytes(stmt, col)));
    }
    case SQLITE_BLOB: {
      auto p = static_cast<const char*>(sqlite3_column_blob(stmt, col));
      return base64_encode(std::string_view(p ? p : "", sqlite3_column_bytes(stmt, col)));
    }
    default:
      return nullptr;
  }
}

}  // namespace

Database::Database(const std::string& file) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
  int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string err = error_text(db_, rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw SqlError(err);
  }
  sqlite3_extended_result_codes(db_, 1);
  // A write-ahead log with NORMAL sync keeps every commit across a killed
  // process (only a power loss may take back the last few), and a commit
  // costs no fsync of its own: the history writes one row per copy.
  sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_set_authorizer(db_, authorize, nullptr);
  // Several windows may hold the same file; wait for a writer instead of failing.
  sqlite3_busy_handler(db_, busy, this);
  // In place of the automatic checkpoint (see kCheckpointPages).
  sqlite3_wal_hook(db_, committed, this);
}

int Database::committed(void* self, sqlite3*, const char*, int pages) {
  static_cast<Database*>(self)->log_pages_ = pages;
  return SQLITE_OK;
}

bool Database::claim_checkpoint() {
  if (log_pages_ < kCheckpointPages || closing_) return false;
  return !checkpoint_claimed_.exchange(true);
}

void Database::checkpoint() {
  std::lock_guard lock(mutex_);
  checkpoint_claimed_ = false;
  // Inside a transaction the page began, the next commit claims it again.
  if (!db_ || closing_ || !sqlite3_get_autocommit(db_)) return;
  int pages = 0, written = 0;
  if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &pages, &written) == SQLITE_OK &&
      written == pages)
    log_pages_ = 0;
}

Database::~Database() {
  if (db_) sqlite3_close_v2(db_);
}

// SQLite's own busy timeout of 5 s, in its steps, except that a connection
// being closed waits for no one: the process is ending.
int Database::busy(void* self, int tries) {
  static constexpr int kDelaysMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  static constexpr int kTimeoutMs = 5000;
  if (static_cast<Database*>(self)->closing_) return 0;
  constexpr int kSteps = sizeof kDelaysMs / sizeof kDelaysMs[0];
  int waited = 0;
  for (int i = 0; i < tries && i < kSteps; ++i) waited += kDelaysMs[i];
  if (tries >= kSteps) waited += (tries - kSteps) * kDelaysMs[kSteps - 1];
  int delay = kDelaysMs[std::min(tries, kSteps - 1)];
  if (waited + delay > kTimeoutMs) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  return 1;
}

sqlite3* Database::open_db() {
  if (!db_) throw SqlError("the database is closed: the program is ending");
  return db_;
}

ExecuteResult Database::execute(const std::string& sql, const Json& values) {
  std::lock_guard lock(mutex_);
  sqlite3* db = open_db();
  return with_readable_schema(db, [&] {
    Statement st;
    prepare_one(db, sql, st);
    bind_all(db, st.stmt, values);
    int rc;
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) throw SqlError(error_text(db, rc));
    return ExecuteResult{sqlite3_changes64(db), sqlite3_last_insert_rowid(db)};
  });
}

Json Database::select(const std::string& sql, const Json& values) {
  std::lock_guard lock(mutex_);
  sqlite3* db = open_db();
  return with_readable_schema(db, [&] {
    Statement st;
    prepare_one(db, sql, st);
    bind_all(db, st.stmt, values);
    Json rows = Json::array();
    int columns = sqlite3_column_count(st.stmt);
    int rc;
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
      Json row = Json::object();
      for (int c = 0; c < columns; ++c) {
        const char* name = sqlite3_column_name(st.stmt, c);
        row[utf8_lossy(name ? name : "")] = column_value(st.stmt, c);
      }
      rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) throw SqlError(error_text(db, rc));
    return rows;
  });
}

bool Database::close(Clock::time_point deadline, Clock::duration grace) {
  closing_ = true;
  std::unique_lock lock(mutex_, deadline);
  if (!lock.owns_lock()) {
    sqlite3_interrupt(db_);
    if (!lock.try_lock_for(grace)) return false;
  }
  if (!db_) return true;
  // A checkpoint of its own: the close checkpoints only when no other
  // program has the file open, and a backup of the file alone must hold
  // every row. What another program's lock keeps from it stays in the log.
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_close_v2(db_);
  db_ = nullptr;
  return true;
}

FileCheck check_database_file(const std::string& file) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> owned(db, sqlite3_close_v2);
  if (rc != SQLITE_OK) throw SqlError(error_text(db, rc));
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 2000);
  auto damage = [&](int code) { return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB; };
  try {
    Json rows = with_readable_schema(db, [&] {
      Statement st;
      prepare_one(db, "PRAGMA quick_check(1);", st);
      Json found = Json::array();
      int step;
      while ((step = sqlite3_step(st.stmt)) == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 0));
        found.push_back(text ? text : "");
      }
      if (step != SQLITE_DONE) throw SqlError(error_text(db, step));
      return found;
    });
    if (rows.size() == 1 && rows[0] == "ok") return {};
    return {true, rows.empty() ? std::string("the check found nothing") : rows[0].get<std::string>()};
  } catch (const SqlError& e) {
    if (damage(sqlite3_extended_errcode(db))) return {true, e.what()};
    throw;
  }
}

}  // namespace shell::modules
