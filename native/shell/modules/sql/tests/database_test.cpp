#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include "database.h"

using shell::Json;
using shell::modules::Database;
using shell::modules::SqlError;

namespace {

std::filesystem::path fresh_dir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("tervox-sql-" + name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string error_of(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const SqlError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(Database, QuotedInjectionRoundTripsAsData) {
  Database db(":memory:");
  db.execute("CREATE TABLE history (id TEXT PRIMARY KEY, value TEXT)", Json::array());
  const std::string evil = "x'); DROP TABLE history; --";
  auto r = db.execute("INSERT INTO history (id, value) VALUES (?, ?)", Json::array({"a", evil}));
  EXPECT_EQ(r.rows_affected, 1);
  auto rows = db.select("SELECT value FROM history WHERE value = $1", Json::array({evil}));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["value"], evil);
  EXPECT_EQ(db.select("SELECT COUNT(*) AS n FROM history", Json::array())[0]["n"], 1);
}

TEST(Database, RefusesEverythingButOneStatement) {
  Database db(":memory:");
  db.execute("CREATE TABLE t (x)", Json::array());
  struct Case {
    const char* sql;
    const char* expected;
  } cases[] = {
      {"INSERT INTO t VALUES (1); DROP TABLE t", "more than one statement"},
      {"SELECT 1; SELECT 2;", "more than one statement"},
      {"   ", "no statement"},
      {"ATTACH DATABASE '/tmp/other.db' AS other", "not authorized"},
      {"SELECT load_extension('/tmp/evil.so')", "not authorized"},
      {"SELECT * FROM missing", "no such table"},
  };
  for (const auto& c : cases) {
    auto err = error_of([&] { db.select(c.sql, Json::array()); });
    EXPECT_NE(err.find(c.expected), std::string::npos) << c.sql << " -> " << err;
  }
  // A trailing semicolon, blanks or a comment are one statement.
  EXPECT_NO_THROW(db.execute("INSERT INTO t VALUES (1);  -- done\n", Json::array()));
  EXPECT_EQ(db.select("SELECT COUNT(*) AS n FROM t", Json::array())[0]["n"], 1);
}

TEST(Database, BindsEachJsonKindAsItsSqlType) {
  Database db(":memory:");
  struct Case {
    Json value;
    const char* type;
    Json back;
  } cases[] = {
      {nullptr, "null", nullptr},
      {true, "integer", 1},
      {false, "integer", 0},
      {42, "integer", 42},
      {-7, "integer", -7},
      {3.0, "integer", 3},
      {2.5, "real", 2.5},
      {"שלום", "text", "שלום"},
  };
  for (const auto& c : cases) {
    auto rows = db.select("SELECT typeof(?1) AS t, ?1 AS v", Json::array({c.value}));
    EXPECT_EQ(rows[0]["t"], c.type) << c.value.dump();
    EXPECT_EQ(rows[0]["v"], c.back) << c.value.dump();
  }
  EXPECT_NE(error_of([&] { db.select("SELECT ?", Json::array({Json::array({1})})); }), "");
}

TEST(Database, ParameterCountsMustMatch) {
  Database db(":memory:");
  EXPECT_NE(error_of([&] { db.select("SELECT ?, ?", Json::array({1})); }).find("no value"), std::string::npos);
  EXPECT_NE(error_of([&] { db.select("SELECT ?", Json::array({1, 2})); }).find("2 values"), std::string::npos);
  EXPECT_NE(error_of([&] { db.select("SELECT :name", Json::array({1})); }).find("named parameter"),
            std::string::npos);
  // $N names the N-th value wherever it appears.
  auto rows = db.select("SELECT $2 AS b, $1 AS a", Json::array({"first", "second"}));
  EXPECT_EQ(rows[0]["a"], "first");
  EXPECT_EQ(rows[0]["b"], "second");
}

TEST(Database, ExecuteAnswersChangesAndLastRowId) {
  Database db(":memory:");
  db.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v)", Json::array());
  db.execute("INSERT INTO t (v) VALUES (?)", Json::array({"a"}));
  auto r = db.execute("INSERT INTO t (v) VALUES (?)", Json::array({"b"}));
  EXPECT_EQ(r.rows_affected, 1);
  EXPECT_EQ(r.last_insert_id, 2);
  EXPECT_EQ(db.execute("UPDATE t SET v = 'c'", Json::array()).rows_affected, 2);
}

TEST(Database, ForeignKeysAndFts5AreBuiltIn) {
  Database db(":memory:");
  EXPECT_EQ(db.select("PRAGMA foreign_keys", Json::array())[0]["foreign_keys"], 1);
  EXPECT_EQ(db.select("SELECT json_extract('{\"a\":2}', '$.a') AS a", Json::array())[0]["a"], 2);
  EXPECT_NO_THROW(db.execute("CREATE VIRTUAL TABLE docs USING fts5(body)", Json::array()));
  EXPECT_NO_THROW(db.execute("CREATE VIRTUAL TABLE box USING rtree(id, x0, x1)", Json::array()));
  EXPECT_EQ(db.select("SELECT sqlite_version() AS v", Json::array())[0]["v"], "3.46.0");
}

// A process killed in the middle of writing must leave a database that
// opens, passes its integrity check and holds every row whose commit had
// returned, under the write-ahead log it runs with.
TEST(Database, SurvivesAWriterKilledMidWrite) {
  auto dir = fresh_dir("kill");
  auto file = (dir / "history.db").string();
  {
    Database db(file);
    db.execute("CREATE TABLE history (id INTEGER PRIMARY KEY, value TEXT)", Json::array());
    EXPECT_EQ(db.select("PRAGMA journal_mode", Json::array())[0]["journal_mode"], "wal");
    EXPECT_EQ(db.select("PRAGMA synchronous", Json::array())[0]["synchronous"], 1);  // NORMAL
  }
  int committed[2];
  ASSERT_EQ(pipe(committed), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(committed[0]);
    try {
      Database db(file);
      const std::string payload(4000, 'x');
      for (;;) {
        auto r = db.execute("INSERT INTO history (value) VALUES (?)", Json::array({payload}));
        // Told only once the commit has returned.
        std::int64_t id = r.last_insert_id;
        if (write(committed[1], &id, sizeof id) != sizeof id) break;
      }
    } catch (...) {
    }
    _exit(1);
  }
  close(committed[1]);
  std::vector<std::int64_t> ids;
  std::int64_t id = 0;
  while (ids.size() < 300 && read(committed[0], &id, sizeof id) == sizeof id) ids.push_back(id);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  // What it reported before the kill is still in the pipe.
  while (read(committed[0], &id, sizeof id) == sizeof id) ids.push_back(id);
  close(committed[0]);
  ASSERT_GE(ids.size(), 300u);

  Database db(file);
  EXPECT_EQ(db.select("PRAGMA integrity_check", Json::array())[0]["integrity_check"], "ok");
  auto rows = db.select("SELECT id FROM history", Json::array());
  std::set<std::int64_t> stored;
  for (const auto& r : rows) stored.insert(r["id"].get<std::int64_t>());
  for (std::int64_t committed_id : ids) EXPECT_TRUE(stored.count(committed_id)) << "row " << committed_id << " lost";
  std::filesystem::remove_all(dir);
}

// A commit never writes the log into the file itself: the caller is told
// once that a checkpoint is due and runs it, after which the file alone
// holds every row.
TEST(Database, ACommitLeavesTheLogToACheckpointOfItsOwn) {
  namespace fs = std::filesystem;
  auto dir = fresh_dir("checkpoint");
  auto file = (dir / "history.db").string();
  Database db(file);
  db.execute("CREATE TABLE history (value TEXT)", Json::array());
  const std::string megabyte(1 << 20, 'm');
  auto insert = [&] { db.execute("INSERT INTO history VALUES (?)", Json::array({megabyte})); };
  // 256 pages a megabyte: not due after three.
  for (int i = 0; i < 3; ++i) insert();
  EXPECT_FALSE(db.claim_checkpoint());
  insert();
  insert();
  EXPECT_LT(fs::file_size(file), megabyte.size());
  EXPECT_TRUE(db.claim_checkpoint());
  EXPECT_FALSE(db.claim_checkpoint());  // one at a time
  db.checkpoint();
  EXPECT_FALSE(db.claim_checkpoint());
  fs::copy_file(file, dir / "copy.db");
  Database copy((dir / "copy.db").string());
  EXPECT_EQ(copy.select("SELECT COUNT(*) AS n FROM history", Json::array()), Json::parse(R"([{"n":5}])"));
  fs::remove_all(dir);
}

// A schema entry this SQLite cannot read (written by a newer one) leaves the
// rows of every other table readable and writable, and the file is no
// damaged file; bytes that are no database are.
TEST(Database, AnUnreadableSchemaEntryIsPassedOverAndOnlyRealDamageIsDamage) {
  auto dir = fresh_dir("schema");
  const std::string file = (dir / "h.db").string();
  {
    Database db(file);
    db.execute("CREATE TABLE history (id TEXT, value TEXT)", Json::array());
    db.execute("INSERT INTO history VALUES ('a', 'kept')", Json::array());
    db.execute("CREATE TABLE future (a)", Json::array());
    db.execute("PRAGMA writable_schema = ON", Json::array());
    db.execute("UPDATE sqlite_master SET sql = 'CREATE TABLE future (a) WITH FUTURE OPTIONS' WHERE name = 'future'", Json::array());
  }
  {
    Database db(file);
    EXPECT_EQ(db.select("SELECT value FROM history", Json::array()), Json::parse(R"([{"value":"kept"}])"));
    db.execute("INSERT INTO history VALUES ('b', 'new')", Json::array());
    db.execute("CREATE INDEX IF NOT EXISTS idx_value ON history (value)", Json::array());
  }
  {
    // A second connection reads the schema again after the first one changed it.
    Database first(file), second(file);
    first.execute("CREATE TABLE IF NOT EXISTS later (x)", Json::array());
    EXPECT_EQ(second.select("SELECT COUNT(*) AS n FROM history", Json::array()), Json::parse(R"([{"n":2}])"));
  }
  EXPECT_FALSE(shell::modules::check_database_file(file).damaged);

  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const Case damaged[] = {
      {"bytes that are no database",
       [](const std::string& f) {
         std::ofstream out(f, std::ios::binary);
         for (int i = 0; i < 8192; ++i) out.put(static_cast<char>(i * 31 + 7));
       }},
      {"a database cut in half",
       [](const std::string& f) {
         {
           Database db(f);
           db.execute("PRAGMA journal_mode = DELETE", Json::array());
           db.execute("CREATE TABLE t (v TEXT)", Json::array());
           for (int i = 0; i < 200; ++i)
             db.execute("INSERT INTO t VALUES (?)", Json::array({std::string(2000, 'x') + std::to_string(i)}));
         }
         std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2);
       }},
  };
  for (const auto& c : damaged) {
    const std::string f = (dir / (std::string(c.name) + ".db")).string();
    c.make(f);
    auto check = shell::modules::check_database_file(f);
    EXPECT_TRUE(check.damaged) << c.name;
    EXPECT_FALSE(check.why.empty()) << c.name;
  }
  EXPECT_NE(error_of([&] { shell::modules::check_database_file((dir / "none.db").string()); }), "");
  std::filesystem::remove_all(dir);
}
