#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "module_harness.h"
#include "path_logic.h"
#include "path_module.h"

using namespace shell::modules;
using shell::Json;

TEST(PathLogic, Normalize) {
  struct {
    const char *in, *out;
  } cases[] = {
      {"/a/./b/../c", "/a/c"}, {"a//b/", "a/b"},   {"../a/..", ".."}, {"/../x", "/x"},
      {"", "."},               {"/", "/"},         {"a/..", "."},     {"./.hidden", ".hidden"},
  };
  for (auto c : cases) EXPECT_EQ(paths::normalize(c.in), c.out) << c.in;
}

TEST(PathLogic, JoinResolveAndComponents) {
  EXPECT_EQ(paths::join({"/data/", "images", "a.png"}), "/data/images/a.png");
  EXPECT_EQ(paths::join({"", "a", ""}), "a");
  EXPECT_EQ(paths::resolve("/work", {"a", "../b"}), "/work/b");
  EXPECT_EQ(paths::resolve("/work", {"a", "/etc", "x"}), "/etc/x");
  struct {
    const char *in, *base, *dir;
  } cases[] = {
      {"/a/b.txt", "b.txt", "/a"}, {"/a/b/", "b", "/a"}, {"b", "b", "."}, {"/", "", "/"}, {"/x", "x", "/"},
  };
  for (auto c : cases) {
    EXPECT_EQ(paths::basename(c.in), c.base) << c.in;
    EXPECT_EQ(paths::dirname(c.in), c.dir) << c.in;
  }
  EXPECT_EQ(paths::basename("/a/b.txt", ".txt"), "b");
  EXPECT_EQ(paths::basename("/a/.txt", ".txt"), ".txt");
}

TEST(PathLogic, NameSplitsAtTheLastDotButNotALeadingOne) {
  struct {
    const char *in, *stem, *ext;
  } cases[] = {
      {"/d/report.final.pdf", "report.final", "pdf"},
      {"/d/.gitignore", ".gitignore", ""},
      {"/d/..", "..", ""},
      {"/d/Makefile", "Makefile", ""},
      {"/d/archive.tar.gz", "archive.tar", "gz"},
  };
  for (auto c : cases) {
    auto n = paths::split_name(c.in);
    EXPECT_EQ(n.stem, c.stem) << c.in;
    EXPECT_EQ(n.ext, c.ext) << c.in;
  }
}

TEST(PathLogic, UserDirsFile) {
  auto dirs = paths::parse_user_dirs(
      "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Hämtningar\"\nXDG_MUSIC_DIR=\"/srv/music/\"\n"
      "XDG_VIDEOS_DIR=relative\nXDG_BAD=\"x\"\n",
      "/home/u");
  EXPECT_EQ(dirs["DOWNLOAD"], "/home/u/Hämtningar");
  EXPECT_EQ(dirs["MUSIC"], "/srv/music");
  EXPECT_EQ(dirs.count("VIDEOS"), 0u);
}

class PathModule : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() / ("tervox-path-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "config");
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "share").c_str(), 1);
    PathFolders f{shell::app_dirs("ai.tervox.agent"), "/opt/tervox/resources"};
    module = path_module(f);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::filesystem::path root;
  shell::testing::HarnessApp app;
  shell::Plugin module;
};

TEST_F(PathModule, KnownFolders) {
  auto r = shell::testing::call(module, app, "resolve_directory", {{"directory", "appData"}});
  EXPECT_EQ(r.value, (root / "share" / "ai.tervox.agent").string());
  r = shell::testing::call(module, app, "resolve_directory", {{"directory", "resource"}, {"path", "assets/drag-icon.png"}});
  EXPECT_EQ(r.value, "/opt/tervox/resources/assets/drag-icon.png");
  r = shell::testing::call(module, app, "resolve_directory", {{"directory", "download"}});
  EXPECT_EQ(r.value, (root / "Downloads").string());
  std::ofstream(root / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/dl\"\n";
  r = shell::testing::call(module, app, "resolve_directory", {{"directory", "download"}});
  EXPECT_EQ(r.value, (root / "dl").string());

  EXPECT_FALSE(shell::testing::call(module, app, "resolve_directory", {{"directory", "nowhere"}}).ok);
  auto escape = shell::testing::call(module, app, "resolve_directory", {{"directory", "appData"}, {"path", "../../x"}});
  EXPECT_FALSE(escape.ok);
}

TEST_F(PathModule, Commands) {
  using shell::testing::call;
  EXPECT_EQ(call(module, app, "join", {{"paths", {"/a", "b", "../c"}}}).value, "/a/c");
  EXPECT_EQ(call(module, app, "basename", {{"path", "/a/b.txt"}, {"ext", ".txt"}}).value, "b");
  EXPECT_EQ(call(module, app, "extname", {{"path", "/a/b.txt"}}).value, "txt");
  EXPECT_EQ(call(module, app, "dirname", {{"path", "/a/b.txt"}}).value, "/a");
  EXPECT_EQ(call(module, app, "is_absolute", {{"path", "a/b"}}).value, false);
  EXPECT_EQ(call(module, app, "normalize", {{"path", "/a//b/../c"}}).value, "/a/c");
  EXPECT_TRUE(call(module, app, "resolve", {{"paths", {"x"}}}).value.get<std::string>().front() == '/');
  EXPECT_FALSE(call(module, app, "join", {{"paths", "notalist"}}).ok);
}
