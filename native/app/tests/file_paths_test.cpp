// The program's two file modules take one path rule: the file-system scope of
// the access table, with the module configuration's dot rule. Paths the pages
// use (the data folder under ~/.local/share, copied images, files copied
// elsewhere) are admitted by both alike, and relative ones refused alike.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/build_context.h"
#include "app/plugins.h"
#include "config/access.h"
#include "module_harness.h"

namespace fs = std::filesystem;
using shell::Json;

namespace {

TEST(FilePaths, BothFileModulesAnswerAlikeThroughTheAccessTable) {
  const auto table = config::access_table();
  shell::testing::HarnessApp app;
  app.config = tervox::build_context().plugin_config;
  auto plugins = tervox::own_and_shell_plugins();
  auto plugin = [&](const std::string& id) -> shell::Plugin& {
    return *std::find_if(plugins.begin(), plugins.end(), [&](const shell::Plugin& p) { return p.id == id; });
  };
  auto exists = [&](const std::string& id, const std::string& path) {
    auto admission = config::admit(table, {"plugin:" + id + "|exists", id, "main", "", true, "tervox://localhost/"});
    EXPECT_TRUE(admission.admitted) << admission.error;
    return shell::testing::call(plugin(id), app, "exists", {{"path", path}}, admission.scopes);
  };

  const fs::path home = fs::temp_directory_path() / ("tervox-file-paths-" + std::to_string(getpid()));
  const fs::path images = home / ".local/share/ai.tervox.agent/images";
  fs::create_directories(images);
  std::ofstream(images / "1718000000000.png") << "png";
  std::ofstream(home / ".local/share/ai.tervox.agent/.store.json") << "{}";
  struct {
    std::string path;
    Json answer;  // true or false, or the refusal
  } cases[] = {
      {(images / "1718000000000.png").string(), true},
      {(home / ".local/share/ai.tervox.agent/.store.json").string(), true},
      {(images / "../images/./1718000000000.png").string(), true},
      {(home / "Documents/contract draft.docx").string(), false},
      {"images/1718000000000.png", "path must be absolute: images/1718000000000.png"},
      {"", "path must be absolute: "},
  };
  for (const auto& c : cases) {
    for (const std::string id : {"fs", "fs-info"}) {
      auto got = exists(id, c.path);
      EXPECT_EQ(got.ok ? got.value : Json(got.error), c.answer) << id << " " << c.path;
    }
  }
  fs::remove_all(home);
}

}  // namespace
