#include "database.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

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
  sqlite3_busy_timeout(db_, 5000);
}

Database::~Database() { sqlite3_close_v2(db_); }

ExecuteResult Database::execute(const std::string& sql, const Json& values) {
  std::lock_guard lock(mutex_);
  Statement st;
  prepare_one(db_, sql, st);
  bind_all(db_, st.stmt, values);
  int rc;
  while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) throw SqlError(error_text(db_, rc));
  return {sqlite3_changes64(db_), sqlite3_last_insert_rowid(db_)};
}

Json Database::select(const std::string& sql, const Json& values) {
  std::lock_guard lock(mutex_);
  Statement st;
  prepare_one(db_, sql, st);
  bind_all(db_, st.stmt, values);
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
  if (rc != SQLITE_DONE) throw SqlError(error_text(db_, rc));
  return rows;
}

}  // namespace shell::modules
