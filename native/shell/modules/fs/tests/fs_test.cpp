#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "file_ops.h"
#include "codec.h"
#include "fs_module.h"
#include "module_harness.h"

namespace fs = std::filesystem;
using namespace shell::modules;
using shell::Json;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

shell::CallScopes everything() {
  shell::CallScopes s;
  s.global_allow = {"**/*"};
  return s;
}

}  // namespace

class FsModule : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tervox-fs-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    resources = std::make_shared<ResourceTable>();
    module = fs_module(resources);
  }
  void TearDown() override { fs::remove_all(dir); }
  shell::Outcome run(const std::string& cmd, Json args) {
    return shell::testing::call(module, app, cmd, std::move(args), everything());
  }
  std::string p(const std::string& name) { return (dir / name).string(); }

  fs::path dir;
  std::shared_ptr<ResourceTable> resources;
  shell::testing::HarnessApp app;
  shell::Plugin module;
};

TEST_F(FsModule, TextAndBytesRoundTrip) {
  const std::string settings = "{\n  \"globalStore\": {\"language\": \"he-IL\", \"t\": \"שלום\"}\n}";
  ASSERT_TRUE(run("write_text_file", {{"path", p(".store.json")}, {"data", settings}}).ok);
  EXPECT_EQ(run("read_text_file", {{"path", p(".store.json")}}).value, settings);
  EXPECT_EQ(run("exists", {{"path", p(".store.json")}}).value, true);
  EXPECT_EQ(run("exists", {{"path", p("missing")}}).value, false);

  const std::string png("\x89PNG\r\n\x1a\n\0\xff", 10);
  ASSERT_TRUE(run("write_file", {{"path", p("i.png")}, {"data", base64_encode(png)}}).ok);
  EXPECT_EQ(slurp(dir / "i.png"), png);

  ASSERT_TRUE(run("write_text_file", {{"path", p("log.txt")}, {"data", "a"}, {"append", true}}).ok);
  ASSERT_TRUE(run("write_text_file", {{"path", p("log.txt")}, {"data", "b"}, {"append", true}}).ok);
  EXPECT_EQ(slurp(dir / "log.txt"), "ab");
}

TEST_F(FsModule, WriteErrors) {
  EXPECT_FALSE(run("write_text_file", {{"path", p("new.txt")}, {"data", "x"}, {"create", false}}).ok);
  EXPECT_FALSE(fs::exists(dir / "new.txt"));
  EXPECT_FALSE(run("write_file", {{"path", p("b.bin")}, {"data", "not base64!"}}).ok);
  EXPECT_FALSE(run("write_text_file", {{"path", p("no/such/dir/x")}, {"data", "x"}}).ok);
  EXPECT_FALSE(run("read_text_file", {{"path", p("missing")}}).ok);
  std::ofstream(dir / "latin1.txt") << "caf\xe9";
  EXPECT_NE(run("read_text_file", {{"path", p("latin1.txt")}}).error.find("UTF-8"), std::string::npos);
  auto forbidden = shell::testing::call(module, app, "exists", {{"path", p("x")}});
  EXPECT_NE(forbidden.error.find("forbidden path"), std::string::npos);
}

// Every path argument is checked before anything is touched.
TEST_F(FsModule, PathsOutsideTheScopeAreRefused) {
  std::ofstream(dir / "inside.txt") << "in";
  shell::CallScopes inside;
  inside.global_allow = {(dir / "**").string()};
  const std::string outside = fs::path(dir).parent_path() / ("tervox-fs-outside-" + std::to_string(getpid()));
  std::ofstream(outside) << "out";
  const std::string escape = p("a/../../") + fs::path(outside).filename().string();
  struct {
    std::string command;
    std::vector<std::string> keys;  // its path arguments, each refused in turn
    Json args;
  } commands[] = {
      {"exists", {"path"}, Json::object()},
      {"read_text_file", {"path"}, Json::object()},
      {"write_text_file", {"path"}, {{"data", "x"}}},
      {"write_file", {"path"}, {{"data", base64_encode("x")}}},
      {"mkdir", {"path"}, Json::object()},
      {"remove", {"path"}, Json::object()},
      {"open", {"path"}, {{"write", true}, {"truncate", true}}},
      {"copy_file", {"fromPath", "toPath"}, Json::object()},
  };
  struct {
    std::string path;
    std::string error;
  } refusals[] = {
      {"inside.txt", "path must be absolute: inside.txt"},
      {outside, "forbidden path: " + outside},
      {escape, "forbidden path: " + escape},
  };
  for (auto& c : commands) {
    for (auto& key : c.keys) {
      for (auto& r : refusals) {
        Json args = c.args;
        for (auto& k : c.keys) args[k] = k == key ? r.path : p("inside.txt");
        auto got = shell::testing::call(module, app, c.command, args, inside);
        EXPECT_EQ(got.error, r.error) << c.command << " " << key;
      }
    }
  }
  EXPECT_EQ(slurp(outside), "out");
  EXPECT_EQ(slurp(dir / "inside.txt"), "in");
  EXPECT_EQ(resources->size(), 0u);
  fs::remove(outside);
}

TEST_F(FsModule, ItsConfigurationDecidesWhetherWildcardsMatchDotFiles) {
  std::ofstream(dir / ".store.json") << "{}";
  EXPECT_TRUE(run("exists", {{"path", p(".store.json")}}).ok);
  app.config["fs"] = {{"requireLiteralLeadingDot", true}};
  EXPECT_NE(run("exists", {{"path", p(".store.json")}}).error.find("forbidden path"), std::string::npos);
  EXPECT_NE(run("read_text_file", {{"path", p("x/../.store.json")}}).error.find("forbidden path"), std::string::npos);
  EXPECT_TRUE(run("exists", {{"path", p("store.json")}}).ok);
  app.config["fs"] = {{"requireLiteralLeadingDot", false}};
  EXPECT_EQ(run("read_text_file", {{"path", p(".store.json")}}).value, "{}");
}

TEST_F(FsModule, FoldersCopiesAndRemoval) {
  EXPECT_FALSE(run("mkdir", {{"path", p("a/b/c")}}).ok);
  ASSERT_TRUE(run("mkdir", {{"path", p("a/b/c")}, {"recursive", true}}).ok);
  ASSERT_TRUE(run("mkdir", {{"path", p("a/b/c")}, {"recursive", true}}).ok);  // existing is fine
  std::ofstream(dir / "a" / "b" / "c" / "img.png") << "png";

  ASSERT_TRUE(run("copy_file", {{"fromPath", p("a/b/c/img.png")}, {"toPath", p("App_ abc.png")}}).ok);
  EXPECT_EQ(slurp(dir / "App_ abc.png"), "png");
  std::ofstream(dir / "a" / "b" / "c" / "img.png") << "png2";
  ASSERT_TRUE(run("copy_file", {{"fromPath", p("a/b/c/img.png")}, {"toPath", p("App_ abc.png")}}).ok);
  EXPECT_EQ(slurp(dir / "App_ abc.png"), "png2");
  EXPECT_FALSE(run("copy_file", {{"fromPath", p("a")}, {"toPath", p("x")}}).ok);

  EXPECT_FALSE(run("remove", {{"path", p("a")}}).ok);  // not empty
  ASSERT_TRUE(run("remove", {{"path", p("a")}, {"recursive", true}}).ok);
  EXPECT_FALSE(fs::exists(dir / "a"));
  EXPECT_FALSE(run("remove", {{"path", p("a")}}).ok);
}

TEST_F(FsModule, OpenWriteAndRelease) {
  auto opened = run("open", {{"path", p("h.txt")}, {"write", true}, {"create", true}});
  ASSERT_TRUE(opened.ok) << opened.error;
  auto rid = opened.value.get<std::uint64_t>();
  auto wrote = run("write", {{"rid", rid}, {"data", base64_encode("hello")}});
  EXPECT_EQ(wrote.value, 5);
  EXPECT_TRUE(resources->close(rid));
  EXPECT_EQ(slurp(dir / "h.txt"), "hello");
  EXPECT_FALSE(run("write", {{"rid", rid}, {"data", base64_encode("x")}}).ok);
  EXPECT_FALSE(run("open", {{"path", p("h.txt")}, {"write", true}, {"createNew", true}}).ok);
}

TEST(AtomicFile, AFailedWriteLeavesTheOldContentAndNoLeftovers) {
  auto dir = fs::temp_directory_path() / ("tervox-atomic-" + std::to_string(getpid()));
  fs::create_directories(dir);
  auto file = dir / ".store.json";
  ASSERT_EQ(write_whole_file(file, "old"), "");
  ::chmod(file.c_str(), 0600);
  auto err = write_whole_file(file, [](int fd) {
    write_all(fd, "half");
    return std::string("disk full");
  });
  EXPECT_NE(err, "");
  EXPECT_EQ(slurp(file), "old");
  ASSERT_EQ(write_whole_file(file, "new"), "");
  EXPECT_EQ(slurp(file), "new");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

// A writer killed at any moment leaves the file whole: the old or the new content.
TEST(AtomicFile, AKilledWriterNeverLeavesATornFile) {
  auto dir = fs::temp_directory_path() / ("tervox-atomic-kill-" + std::to_string(getpid()));
  fs::create_directories(dir);
  auto file = dir / ".store.json";
  const std::size_t size = 1 << 20;
  ASSERT_EQ(write_whole_file(file, std::string(size, 'a')), "");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    for (int i = 0;; ++i) {
      write_whole_file(file, std::string(size, i % 2 ? 'a' : 'b'));
      if (i == 3) (void)!write(ready[1], "r", 1);
    }
  }
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  auto content = slurp(file);
  ASSERT_EQ(content.size(), size);
  EXPECT_TRUE(content == std::string(size, 'a') || content == std::string(size, 'b'));
  fs::remove_all(dir);
}
