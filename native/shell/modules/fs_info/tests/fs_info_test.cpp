#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fs_info_module.h"
#include "module_harness.h"

namespace fs = std::filesystem;
using namespace shell::modules;
using shell::Json;

namespace {

struct RecordingLauncher : DesktopLauncher {
  std::string open_uri(const std::string& uri) override {
    calls.push_back("open " + uri);
    return {};
  }
  std::string show_item(const std::string& uri) override {
    calls.push_back("show " + uri);
    return no_file_manager ? "the file manager did not answer" : "";
  }
  bool no_file_manager = false;
  std::vector<std::string> calls;
};

void write(const fs::path& p, std::size_t bytes) { std::ofstream(p, std::ios::binary) << std::string(bytes, 'x'); }

}  // namespace

class FsInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tervox-fsinfo-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder" / "sub");
    write(dir / "report.final.pdf", 1200);
    write(dir / ".gitignore", 10);
    write(dir / "folder" / "a.txt", 100);
    write(dir / "folder" / "sub" / "b.txt", 23);
    fs::create_symlink(dir / "report.final.pdf", dir / "folder" / "link.pdf");
    launcher = std::make_shared<RecordingLauncher>();
    shell::CallScopes scope;
    scope.global_allow = {(dir / "**").string()};
    module = fs_info_module(scope, launcher);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string p(const std::string& name) { return (dir / name).string(); }
  shell::Outcome run(const std::string& cmd, Json args) { return shell::testing::call(module, app, cmd, args); }

  fs::path dir;
  std::shared_ptr<RecordingLauncher> launcher;
  shell::testing::HarnessApp app;
  shell::Plugin module;
};

TEST_F(FsInfo, Metadata) {
  struct {
    std::string path;
    Json options;
    Json expected;
  } cases[] = {
      {p("report.final.pdf"), nullptr,
       {{"size", 1200}, {"name", "report.final"}, {"fullName", "report.final.pdf"}, {"extname", "pdf"},
        {"isDir", false}, {"isExist", true}}},
      {p(".gitignore"), nullptr,
       {{"size", 10}, {"name", ".gitignore"}, {"fullName", ".gitignore"}, {"extname", ""},
        {"isDir", false}, {"isExist", true}}},
      // A folder counts everything below it, links not followed.
      {p("folder"), nullptr,
       {{"size", 123}, {"name", "folder"}, {"fullName", "folder"}, {"extname", ""}, {"isDir", true}, {"isExist", true}}},
      {p("folder"), {{"omitSize", true}},
       {{"size", 0}, {"name", "folder"}, {"fullName", "folder"}, {"extname", ""}, {"isDir", true}, {"isExist", true}}},
      {p("gone.txt"), {{"omitSize", true}},
       {{"size", 0}, {"name", "gone"}, {"fullName", "gone.txt"}, {"extname", "txt"}, {"isDir", false}, {"isExist", false}}},
  };
  for (auto& c : cases) {
    Json args = {{"path", c.path}};
    if (!c.options.is_null()) args["options"] = c.options;
    auto r = run("metadata", args);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, c.expected) << c.path;
  }
  EXPECT_EQ(run("size", {{"path", p("folder")}}).value, 123);
  EXPECT_EQ(run("full_name", {{"path", p("report.final.pdf")}}).value, "report.final.pdf");
  EXPECT_EQ(run("is_dir", {{"path", p("folder")}}).value, true);
  EXPECT_EQ(run("is_file", {{"path", p("folder")}}).value, false);
  EXPECT_FALSE(run("metadata", {{"path", p("folder")}, {"options", "x"}}).ok);
}

TEST_F(FsInfo, OpenPathChoosesBetweenApplicationAndFileManager) {
  const std::string file = file_uri(p("report.final.pdf")), folder = file_uri(p("folder"));
  struct {
    std::string path;
    Json options;
    std::vector<std::string> calls;
  } cases[] = {
      {p("report.final.pdf"), nullptr, {"open " + file}},
      {p("report.final.pdf"), {{"explorer", true}}, {"show " + file}},
      {p("report.final.pdf"), {{"explorer", true}, {"enterDir", true}}, {"show " + file}},
      {p("folder"), {{"explorer", true}, {"enterDir", true}}, {"open " + folder}},
      {p("folder"), {{"explorer", true}}, {"show " + folder}},
  };
  for (auto& c : cases) {
    launcher->calls.clear();
    Json args = {{"path", c.path}};
    if (!c.options.is_null()) args["options"] = c.options;
    auto r = run("open_path", args);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(launcher->calls, c.calls) << c.path << " " << c.options.dump();
  }
  // No file manager on the bus: the holding folder opens instead.
  launcher->no_file_manager = true;
  launcher->calls.clear();
  ASSERT_TRUE(run("open_path", {{"path", p("folder/a.txt")}, {"options", {{"explorer", true}}}}).ok);
  EXPECT_EQ(launcher->calls,
            (std::vector<std::string>{"show " + file_uri(p("folder/a.txt")), "open " + folder}));

  EXPECT_NE(run("open_path", {{"path", p("missing")}}).error.find("does not exist"), std::string::npos);
  EXPECT_EQ(file_uri("/tmp/a b#c"), "file:///tmp/a%20b%23c");
}

TEST_F(FsInfo, GzipTransferAndIcon) {
  ASSERT_TRUE(run("compress", {{"source", p("report.final.pdf")}, {"target", p("r.gz")}}).ok);
  EXPECT_LT(fs::file_size(dir / "r.gz"), 1200u);
  ASSERT_TRUE(run("decompress", {{"source", p("r.gz")}, {"target", p("r.pdf")}}).ok);
  EXPECT_EQ(fs::file_size(dir / "r.pdf"), 1200u);
  auto plain = run("decompress", {{"source", p(".gitignore")}, {"target", p("x")}});
  EXPECT_NE(plain.error.find("not gzip"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "x"));

  EXPECT_EQ(run("transfer", {{"from", p("folder/a.txt")}, {"to", p("copy.txt")}}).value, 100);
  EXPECT_FALSE(run("transfer", {{"from", p("folder")}, {"to", p("copy2")}}).ok);
  EXPECT_EQ(run("icon", {{"path", p("report.final.pdf")}, {"size", 256}}).value, "");
}

// Every path argument passes the file-system scope, the ones that only name
// a path as well as those that read, write or open one; a refused call
// touches nothing.
TEST_F(FsInfo, PathsOutsideTheScopeAreRefused) {
  const std::string outside = fs::path(dir).parent_path() / ("tervox-fsinfo-outside-" + std::to_string(getpid()));
  write(outside, 5);
  const std::string escape = p("folder/../../") + fs::path(outside).filename().string();
  const std::string file = p("report.final.pdf");
  struct {
    std::string command;
    std::vector<std::string> keys;  // its path arguments, each refused in turn
  } commands[] = {
      {"metadata", {"path"}}, {"full_name", {"path"}}, {"name", {"path"}},   {"extname", {"path"}},
      {"exists", {"path"}},   {"is_dir", {"path"}},    {"is_file", {"path"}}, {"size", {"path"}},
      {"icon", {"path"}},     {"open_path", {"path"}}, {"transfer", {"from", "to"}},
      {"compress", {"source", "target"}}, {"decompress", {"source", "target"}},
  };
  struct {
    std::string path;
    std::string error;
  } refusals[] = {
      {"report.final.pdf", "path must be absolute: report.final.pdf"},
      {outside, "forbidden path: " + outside},
      {escape, "forbidden path: " + escape},  // ".." cannot walk out of the scope
  };
  for (auto& c : commands) {
    for (auto& key : c.keys) {
      for (auto& r : refusals) {
        Json args = {{"size", 32}};
        for (auto& k : c.keys) args[k] = k == key ? r.path : p("made-" + k);
        if (key != c.keys.front()) args[c.keys.front()] = file;
        auto got = run(c.command, args);
        EXPECT_EQ(got.error, r.error) << c.command << " " << key;
      }
    }
  }
  EXPECT_TRUE(launcher->calls.empty());
  EXPECT_EQ(fs::file_size(outside), 5u);
  for (auto name : {"made-to", "made-target", "made-from", "made-source"})
    EXPECT_FALSE(fs::exists(dir / name)) << name;
  fs::remove(outside);
}

