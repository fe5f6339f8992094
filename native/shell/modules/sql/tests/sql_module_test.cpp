#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "module_harness.h"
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

}  // namespace

class SqlModule : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("tervox-sqlmod-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    module = shell::modules::sql_module(dir / "data");
    ASSERT_EQ(module.setup(app), "");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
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

TEST_F(SqlModule, SetAsideMovesTheFileAndClosesEveryPagesConnection) {
  const std::string file = (dir / "h.db").string();
  const std::string db = "sqlite:" + file;
  const Page panel{"main", 1}, studio{"preference", 1};
  for (const auto& page : {panel, studio}) ASSERT_TRUE(call_from(module, app, page, "load", {{"db", db}}).ok);
  ASSERT_TRUE(call_from(module, app, panel, "execute", statement(db, "CREATE TABLE old (x)")).ok);

  auto kept = call_from(module, app, panel, "close", {{"db", db}, {"setAside", true}});
  ASSERT_TRUE(kept.ok) << kept.error;
  EXPECT_EQ(kept.value, file + ".damaged");
  EXPECT_TRUE(std::filesystem::exists(file + ".damaged"));
  EXPECT_FALSE(std::filesystem::exists(file));
  for (const auto& page : {panel, studio})
    EXPECT_NE(call_from(module, app, page, "select", statement(db, "SELECT 1")).error.find("not loaded"), std::string::npos);

  // Loaded again: a new, empty file; a second set-aside keeps the first.
  ASSERT_TRUE(call_from(module, app, panel, "load", {{"db", db}}).ok);
  auto tables = call_from(module, app, panel, "select", statement(db, "SELECT name FROM sqlite_master"));
  EXPECT_EQ(tables.value, Json::array());
  EXPECT_EQ(call_from(module, app, panel, "close", {{"db", db}, {"setAside", true}}).value, file + ".damaged-2");
}

TEST_F(SqlModule, SetAsideMovesAFolderInThePlaceOfTheFile) {
  const std::string file = (dir / "data" / "Tervox AI Studio.db").string();
  std::filesystem::create_directories(file);
  EXPECT_FALSE(call(module, app, "load", {{"db", "sqlite:Tervox AI Studio.db"}}).ok);
  auto kept = call(module, app, "close", {{"db", "sqlite:Tervox AI Studio.db"}, {"setAside", true}});
  ASSERT_TRUE(kept.ok) << kept.error;
  EXPECT_TRUE(std::filesystem::is_directory(file + ".damaged"));
  EXPECT_TRUE(call(module, app, "load", {{"db", "sqlite:Tervox AI Studio.db"}}).ok);
}

TEST_F(SqlModule, SetAsideRefusesWhatIsNoFile) {
  for (const char* db : {"sqlite::memory:", "sqlite:file:x.db?mode=memory", "sqlite:" /* no name */}) {
    auto r = call(module, app, "close", {{"db", db}, {"setAside", true}});
    EXPECT_FALSE(r.ok) << db;
  }
  EXPECT_FALSE(call(module, app, "close", {{"setAside", true}}).ok);
  auto missing = call(module, app, "close", {{"db", "sqlite:" + (dir / "none.db").string()}, {"setAside", true}});
  EXPECT_NE(missing.error.find("cannot set"), std::string::npos) << missing.error;
}
