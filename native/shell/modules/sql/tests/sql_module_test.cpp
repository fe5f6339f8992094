#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "module_harness.h"
#include "database.h"
#include "sql_module.h"

using shell::Json;
using shell::modules::Page;
using shell::testing::call;

namespace {

// A call from one document of one window, as the page channel makes it.
shell::Outcome call_from(shell::Plugin& plugin, shell::testing::HarnessApp& app, const Page& page,
                         const std::string& command, Json args) {
  auto reply = std::make_shared<shell::testing::PromiseReply>();
  auto answer = reply->future();
  auto inv = shell::testing::invocation(plugin, app, command, std::move(args), {}, reply);
  inv.window = inv.webview = page.window;
  inv.origin.page = page.number;
  if (!plugin.invoke(inv)) return shell::Outcome::failure("unknown command");
  return answer.get();
}

Json statement(const std::string& db, const std::string& query) {
  return {{"db", db}, {"query", query}, {"values", Json::array()}};
}

void write_bytes(const std::filesystem::path& file, std::size_t n) {
  std::ofstream out(file, std::ios::binary);
  for (std::size_t i = 0; i < n; ++i) out.put(static_cast<char>((i * 7919 + 13) % 251));
}

Json set_aside(const std::string& db) { return {{"db", db}, {"setAside", true}}; }

}  // namespace

class SqlModule : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("tervox-sqlmod-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "saved");
    module = shell::modules::sql_module(dir / "data", 3, [this] { return save_folder; });
    ASSERT_EQ(module.setup(app), "");
  }
  // A file of the data folder, by its name there.
  std::string data_file(const std::string& name) const { return (dir / "data" / name).string(); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  // The folder the settings keep the history in, outside the data folder.
  std::optional<std::filesystem::path> save_folder;
  shell::testing::HarnessApp app;
  shell::Plugin module;
};

TEST_F(SqlModule, LoadCreatesARelativeFileInTheDataFolder) {
  auto loaded = call(module, app, "load", {{"db", "sqlite:Tervox AI Studio.db"}});
  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_EQ(loaded.value, "sqlite:Tervox AI Studio.db");
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "Tervox AI Studio.db"));
}

TEST_F(SqlModule, ExecuteSelectAndClose) {
  std::string db = "sqlite:" + (dir / "h.db").string();
  ASSERT_TRUE(call(module, app, "load", {{"db", db}}).ok);
  // A second load of the same name reuses the connection.
  ASSERT_TRUE(call(module, app, "load", {{"db", db}}).ok);
  ASSERT_TRUE(call(module, app, "execute",
                   {{"db", db}, {"query", "CREATE TABLE history (id TEXT, [group] TEXT, count INTEGER)"},
                    {"values", Json::array()}})
                  .ok);
  auto ins = call(module, app, "execute",
                  {{"db", db},
                   {"query", "INSERT INTO history (id, [group], count) VALUES (?, ?, ?)"},
                   {"values", {"a", "text", 5}}});
  ASSERT_TRUE(ins.ok) << ins.error;
  EXPECT_EQ(ins.value, Json::array({1, 1}));
  auto rows = call(module, app, "select",
                   {{"db", db}, {"query", "SELECT * FROM history WHERE id = ?"}, {"values", {"a"}}});
  ASSERT_TRUE(rows.ok) << rows.error;
  EXPECT_EQ(rows.value, Json::parse(R"([{"id":"a","group":"text","count":5}])"));
  // Values left out or null bind nothing.
  for (bool with_null : {false, true}) {
    Json args = {{"db", db}, {"query", "SELECT count FROM history"}};
    if (with_null) args["values"] = nullptr;
    auto unbound = call(module, app, "select", args);
    ASSERT_TRUE(unbound.ok) << unbound.error;
    EXPECT_EQ(unbound.value, Json::parse(R"([{"count":5}])"));
  }

  EXPECT_EQ(call(module, app, "close", {{"db", db}}).value, true);
  auto after = call(module, app, "select", {{"db", db}, {"query", "SELECT 1"}, {"values", Json::array()}});
  EXPECT_FALSE(after.ok);
  EXPECT_NE(after.error.find("not loaded"), std::string::npos);
  EXPECT_EQ(call(module, app, "close", {{"db", db}}).value, false);
}

// Pages and tests read these texts as they stand, for every command alike.
TEST_F(SqlModule, ArgumentAndNameErrors) {
  struct Case {
    const char* command;
    Json args;
    std::string error;
  };
  const std::string none = "sqlite:" + (dir / "none.db").string();
  for (const auto& c : std::vector<Case>{
           {"load", {{"db", "postgres://x"}}, "database postgres://x must start with \"sqlite:\""},
           {"load", {{"db", "sqlite:"}}, "database sqlite: names no file"},
           {"load", Json::object(), "invalid args `db` for command `load`: command load missing required key db"},
           {"execute", {{"db", "sqlite:x.db"}, {"query", "SELECT 1"}, {"values", "nope"}},
            "invalid args `values` for command `execute`: invalid type: string \"nope\", expected a sequence"},
           {"execute", {{"db", "sqlite:x.db"}, {"query", "SELECT 1"}}, "database sqlite:x.db not loaded"},
           {"select", {{"db", "sqlite:x.db"}}, "invalid args `query` for command `select`: command select missing required key query"},
           {"select", {{"db", "sqlite:x.db"}, {"query", "SELECT 1"}}, "database sqlite:x.db not loaded"},
           {"close", {{"setAside", "yes"}}, "invalid args `setAside` for command `close`: invalid type: string \"yes\", expected a boolean"},
           {"close", {{"setAside", true}}, "invalid args `db` for command `close`: a database to set aside"},
           {"close", {{"db", "sqlite::memory:"}, {"setAside", true}}, "database sqlite::memory: is not a file that can be set aside"},
       }) {
    auto r = call(module, app, c.command, c.args);
    EXPECT_FALSE(r.ok) << c.command << " " << c.args.dump();
    EXPECT_EQ(r.error, c.error) << c.command << " " << c.args.dump();
  }
}

TEST_F(SqlModule, ATransactionADeadPageLeftOpenIsRolledBackAndReleasesTheLock) {
  std::string db = "sqlite:" + (dir / "h.db").string();
  const Page dead{"main", 1}, next{"main", 2};
  for (const auto& page : {dead, next}) ASSERT_TRUE(call_from(module, app, page, "load", {{"db", db}}).ok);
  ASSERT_TRUE(call_from(module, app, next, "execute", statement(db, "CREATE TABLE history (id TEXT)")).ok);
  ASSERT_TRUE(call_from(module, app, dead, "execute", statement(db, "BEGIN IMMEDIATE")).ok);
  ASSERT_TRUE(call_from(module, app, dead, "execute", statement(db, "INSERT INTO history VALUES ('left open')")).ok);
  // The other page's statements are never part of that transaction.
  auto seen = call_from(module, app, next, "select", statement(db, "SELECT COUNT(*) AS n FROM history"));
  EXPECT_EQ(seen.value, Json::parse(R"([{"n":0}])"));

  app.page_ended("main", dead.number);
  auto written = call_from(module, app, next, "execute", statement(db, "INSERT INTO history VALUES ('after')"));
  ASSERT_TRUE(written.ok) << written.error;
  auto rows = call_from(module, app, next, "select", statement(db, "SELECT id FROM history"));
  EXPECT_EQ(rows.value, Json::parse(R"([{"id":"after"}])"));
  EXPECT_NE(call_from(module, app, dead, "select", statement(db, "SELECT 1")).error.find("not loaded"), std::string::npos);
}

TEST_F(SqlModule, APageEndClosesOnlyThatWindowsDocumentsUpToIt) {
  std::string db = "sqlite:" + (dir / "h.db").string();
  struct Case {
    Page caller;
    bool still_loaded;
  };
  // The "main" window's document 2 ended (its process died, or document 3 began loading).
  const Case cases[] = {
      {{"main", 1}, false},
      {{"main", 2}, false},
      {{"main", 3}, true},
      {{"preference", 2}, true},
  };
  for (const auto& c : cases) ASSERT_TRUE(call_from(module, app, c.caller, "load", {{"db", db}}).ok);
  app.page_ended("main", 2);
  app.page_ended("main", 2);  // told again when the dead page loads anew
  for (const auto& c : cases) {
    auto r = call_from(module, app, c.caller, "select", statement(db, "SELECT 1 AS one"));
    EXPECT_EQ(r.ok, c.still_loaded) << c.caller.window << " " << c.caller.number << ": " << r.error;
  }
}

// In the data folder, and in the folder the user keeps the history in.
TEST_F(SqlModule, SetAsideMovesADamagedFileAndClosesEveryPagesConnection) {
  save_folder = dir / "saved";
  const struct {
    std::string file, db;
  } places[] = {
      {data_file("h.db"), "sqlite:h.db"},
      {(dir / "saved" / "h.db").string(), "sqlite:" + (dir / "saved" / "h.db").string()},
  };
  for (const auto& [file, db] : places) {
    SCOPED_TRACE(file);
    const auto heard = app.count("plugin:sql://set-aside");
    write_bytes(file, 64 * 1024);
    const Page panel{"main", 1}, studio{"preference", 1};
    for (const auto& page : {panel, studio}) ASSERT_TRUE(call_from(module, app, page, "load", {{"db", db}}).ok);

    auto kept = call_from(module, app, panel, "close", set_aside(db));
    ASSERT_TRUE(kept.ok) << kept.error;
    EXPECT_EQ(kept.value, file + ".damaged");
    EXPECT_TRUE(std::filesystem::exists(file + ".damaged"));
    EXPECT_FALSE(std::filesystem::exists(file));
    for (const auto& page : {panel, studio})
      EXPECT_NE(call_from(module, app, page, "select", statement(db, "SELECT 1")).error.find("not loaded"), std::string::npos);
    // Every window hears of it, the ones that did not ask included.
    ASSERT_EQ(app.count("plugin:sql://set-aside"), heard + 1);
    EXPECT_EQ(app.payloads("plugin:sql://set-aside").back(), (Json{{"file", file}, {"keptAt", file + ".damaged"}}));

    // Loaded again: a new, empty file, which is healthy and stays.
    ASSERT_TRUE(call_from(module, app, panel, "load", {{"db", db}}).ok);
    auto tables = call_from(module, app, panel, "select", statement(db, "SELECT name FROM sqlite_master"));
    EXPECT_EQ(tables.value, Json::array());
    auto again = call_from(module, app, panel, "close", set_aside(db));
    EXPECT_EQ(again.error, "database " + db + " is not damaged: every row of " + file + " can be read, so it stays");
    EXPECT_TRUE(std::filesystem::exists(file));
  }
}

TEST_F(SqlModule, SetAsideMovesAFolderInThePlaceOfTheFile) {
  const std::string file = data_file("Tervox AI Studio.db");
  std::filesystem::create_directories(file);
  EXPECT_FALSE(call(module, app, "load", {{"db", "sqlite:Tervox AI Studio.db"}}).ok);
  auto kept = call(module, app, "close", set_aside("sqlite:Tervox AI Studio.db"));
  ASSERT_TRUE(kept.ok) << kept.error;
  EXPECT_TRUE(std::filesystem::is_directory(file + ".damaged"));
  EXPECT_TRUE(call(module, app, "load", {{"db", "sqlite:Tervox AI Studio.db"}}).ok);
}

// Who may set what aside: only a page's own file in the data folder or the
// history's folder, and
// only once the file's check says so.
TEST_F(SqlModule, SetAsideRefusesWhatIsNotThePagesOwnDamagedFileInItsFolders) {
  namespace fs = std::filesystem;
  const Page panel{"main", 1}, agent{"agent", 1};
  fs::create_directories(dir / "elsewhere");
  fs::create_symlink(dir / "elsewhere", dir / "data" / "linked");
  const std::string notes = (dir / "notes.txt").string();
  write_bytes(notes, 4096);
  write_bytes(dir / "elsewhere" / "x.db", 4096);
  write_bytes(data_file("broken.db"), 4096);
  ASSERT_TRUE(call_from(module, app, panel, "load", {{"db", "sqlite:healthy.db"}}).ok);
  struct Case {
    const char* name;
    Page asker;
    Json args;
    std::string error;  // empty: set aside
  };
  save_folder = dir / "saved";
  fs::create_symlink(dir / "elsewhere", dir / "saved" / "linked");
  const std::string outside = "lies outside the data folder " + (dir / "data").string() + " and the history's folder " +
                              (dir / "saved").string() + ": only the program's own files can be set aside";
  const std::string saved_link = "sqlite:" + (dir / "saved" / "linked" / "x.db").string();
  const std::string saved_out = "sqlite:" + (dir / "saved" / ".." / "notes.txt").string();
  const Case cases[] = {
      {"a file outside both folders", panel, set_aside("sqlite:" + notes), "database sqlite:" + notes + " " + outside},
      {"a way out of the data folder", panel, set_aside("sqlite:../notes.txt"), "database sqlite:../notes.txt " + outside},
      {"a way out of the history's folder", panel, set_aside(saved_out), "database " + saved_out + " " + outside},
      {"a folder of the data folder that leads elsewhere", panel, set_aside("sqlite:linked/x.db"), "database sqlite:linked/x.db " + outside},
      {"a folder of the history's folder that leads elsewhere", panel, set_aside(saved_link), "database " + saved_link + " " + outside},
      {"a file the page never opened", agent, set_aside("sqlite:broken.db"),
       "database sqlite:broken.db was not opened by this page: a page sets aside only its own database"},
      {"another page's healthy history", agent, set_aside("sqlite:healthy.db"),
       "database sqlite:healthy.db was not opened by this page: a page sets aside only its own database"},
      {"its own healthy file", panel, set_aside("sqlite:healthy.db"),
       "database sqlite:healthy.db is not damaged: every row of " + data_file("healthy.db") + " can be read, so it stays"},
      {"no file at all", panel, set_aside("sqlite::memory:"), "database sqlite::memory: is not a file that can be set aside"},
  };
  for (const auto& c : cases) {
    auto r = call_from(module, app, c.asker, "close", c.args);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.error, c.error) << c.name;
  }
  EXPECT_TRUE(fs::exists(notes));
  EXPECT_TRUE(fs::exists(dir / "elsewhere" / "x.db"));
  EXPECT_TRUE(fs::exists(data_file("healthy.db")));
  EXPECT_EQ(app.count("plugin:sql://set-aside"), 0u);
  // The panel's own connection still works: nothing was closed.
  EXPECT_TRUE(call_from(module, app, panel, "select", statement("sqlite:healthy.db", "SELECT 1")).ok);
}

TEST_F(SqlModule, AForeignSetAsideTakesOnlyTheFileThePageHasOpen) {
  const Page panel{"main", 1};
  const std::string db = "sqlite:h.db";
  ASSERT_TRUE(call_from(module, app, panel, "load", {{"db", db}}).ok);
  ASSERT_TRUE(call_from(module, app, panel, "execute", statement(db, "CREATE TABLE history (url TEXT)")).ok);
  // Another file took its place since the page opened it.
  std::filesystem::rename(data_file("h.db"), data_file("h.db.moved"));
  write_bytes(data_file("h.db"), 4096);
  Json foreign = {{"db", db}, {"setAside", true}, {"foreign", true}};
  auto replaced = call_from(module, app, panel, "close", foreign);
  EXPECT_EQ(replaced.error, "cannot set " + data_file("h.db") + " aside: it is not the file this page has open");
  std::filesystem::remove(data_file("h.db"));
  std::filesystem::rename(data_file("h.db.moved"), data_file("h.db"));
  auto kept = call_from(module, app, panel, "close", foreign);
  ASSERT_TRUE(kept.ok) << kept.error;
  EXPECT_EQ(kept.value, data_file("h.db") + ".damaged");
}

TEST_F(SqlModule, TwoSetAsidesAtOnceMoveOnlyTheDamagedFile) {
  const std::string db = "sqlite:h.db";
  write_bytes(data_file("h.db"), 64 * 1024);
  const Page panel{"main", 1};
  ASSERT_TRUE(call_from(module, app, panel, "load", {{"db", db}}).ok);
  // The second asks as the first has moved the file and the page has made a new one.
  auto first = std::async(std::launch::async, [&] { return call_from(module, app, panel, "close", set_aside(db)); });
  auto second = std::async(std::launch::async, [&] {
    call_from(module, app, panel, "load", {{"db", db}});
    call_from(module, app, panel, "execute", statement(db, "CREATE TABLE IF NOT EXISTS history (id TEXT)"));
    return call_from(module, app, panel, "close", set_aside(db));
  });
  auto a = first.get(), b = second.get();
  EXPECT_EQ(a.ok + b.ok, 1) << a.error << " | " << b.error;
  EXPECT_TRUE(std::filesystem::exists(data_file("h.db.damaged")));
  EXPECT_FALSE(std::filesystem::exists(data_file("h.db.damaged-2")));
  EXPECT_EQ(app.count("plugin:sql://set-aside"), 1u);
}

TEST_F(SqlModule, APageHoldsABoundedNumberOfDatabases) {
  const Page studio{"preference", 1}, panel{"main", 1};
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(call_from(module, app, studio, "load", {{"db", "sqlite:f" + std::to_string(i) + ".db"}}).ok);
  // Loading one it holds already costs nothing.
  EXPECT_TRUE(call_from(module, app, studio, "load", {{"db", "sqlite:f0.db"}}).ok);
  auto past = call_from(module, app, studio, "load", {{"db", "sqlite:f3.db"}});
  EXPECT_EQ(past.error, "database sqlite:f3.db not loaded: this page holds 3 open databases, the most a page may hold; close one first");
  // Another page has its own bound.
  EXPECT_TRUE(call_from(module, app, panel, "load", {{"db", "sqlite:f3.db"}}).ok);
  ASSERT_TRUE(call_from(module, app, studio, "close", {{"db", "sqlite:f0.db"}}).ok);
  EXPECT_TRUE(call_from(module, app, studio, "load", {{"db", "sqlite:f3.db"}}).ok);
  // A page's end frees them.
  app.page_ended("preference", 1);
  const Page reloaded{"preference", 2};
  for (int i = 4; i < 7; ++i) EXPECT_TRUE(call_from(module, app, reloaded, "load", {{"db", "sqlite:f" + std::to_string(i) + ".db"}}).ok);
}

TEST_F(SqlModule, ExitWritesTheLogIntoTheFileAndClosesEveryConnection) {
  namespace fs = std::filesystem;
  const std::string db = "sqlite:h.db";
  const Page panel{"main", 1}, studio{"preference", 1};
  for (const auto& page : {panel, studio}) ASSERT_TRUE(call_from(module, app, page, "load", {{"db", db}}).ok);
  ASSERT_TRUE(call_from(module, app, panel, "execute", statement(db, "CREATE TABLE history (id INTEGER)")).ok);
  for (int i = 0; i < 30; ++i)
    ASSERT_TRUE(call_from(module, app, panel, "execute", {{"db", db}, {"query", "INSERT INTO history VALUES (?)"}, {"values", {i}}}).ok);
  ASSERT_GT(fs::file_size(data_file("h.db-wal")), 0u);

  app.exiting();
  EXPECT_FALSE(fs::exists(data_file("h.db-wal")) && fs::file_size(data_file("h.db-wal")) > 0);
  // The file alone, copied elsewhere, holds every row.
  fs::copy_file(data_file("h.db"), dir / "copy.db");
  shell::modules::Database copy((dir / "copy.db").string());
  EXPECT_EQ(copy.select("SELECT COUNT(*) AS n FROM history", Json::array()), Json::parse(R"([{"n":30}])"));
  auto after = call_from(module, app, panel, "load", {{"db", db}});
  EXPECT_EQ(after.error, "database sqlite:h.db not loaded: the program is ending");
}

TEST_F(SqlModule, ExitEndsAStatementStillRunningWithinItsBound) {
  const std::string db = "sqlite:h.db";
  const Page panel{"main", 1};
  ASSERT_TRUE(call_from(module, app, panel, "load", {{"db", db}}).ok);
  auto endless = std::async(std::launch::async, [&] {
    return call_from(module, app, panel, "select",
                     statement(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT max(i) FROM n"));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto started = std::chrono::steady_clock::now();
  app.exiting();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
  auto r = endless.get();
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("interrupted"), std::string::npos) << r.error;
}

TEST_F(SqlModule, ExitDoesNotWaitOutALockAnotherProgramHolds) {
  const std::string db = "sqlite:h.db";
  const Page panel{"main", 1};
  ASSERT_TRUE(call_from(module, app, panel, "load", {{"db", db}}).ok);
  ASSERT_TRUE(call_from(module, app, panel, "execute", statement(db, "CREATE TABLE history (id INTEGER)")).ok);
  shell::modules::Database other(data_file("h.db"));
  other.execute("BEGIN EXCLUSIVE", Json::array());
  auto waiting = std::async(std::launch::async, [&] {
    return call_from(module, app, panel, "execute", statement(db, "INSERT INTO history VALUES (1)"));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto started = std::chrono::steady_clock::now();
  app.exiting();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  EXPECT_NE(waiting.get().error.find("(code: 5)"), std::string::npos);
  other.execute("ROLLBACK", Json::array());
}
