#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "module_harness.h"
#include "sql_module.h"

using shell::Json;
using shell::testing::call;

class SqlModule : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("tervox-sqlmod-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    module = shell::modules::sql_module(dir / "data");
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

TEST_F(SqlModule, ArgumentAndNameErrors) {
  EXPECT_FALSE(call(module, app, "load", {{"db", "postgres://x"}}).ok);
  EXPECT_FALSE(call(module, app, "load", Json::object()).ok);
  auto bad = call(module, app, "execute", {{"db", "sqlite:x.db"}, {"query", "SELECT 1"}, {"values", "nope"}});
  EXPECT_NE(bad.error.find("invalid args `values`"), std::string::npos) << bad.error;
}
