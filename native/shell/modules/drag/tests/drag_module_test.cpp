#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "drag_module.h"
#include "module_harness.h"

using namespace shell::modules;
using shell::Json;
using shell::testing::call;

namespace {

struct FakeDrag : NativeDrag {
  std::vector<std::string> uris;
  std::string icon, refusal;
  int starts = 0;
  std::string start(shell::App&, const std::string&, const std::vector<std::string>& u, const std::string& i) override {
    ++starts;
    uris = u;
    icon = i;
    return refusal;
  }
};

}  // namespace

TEST(DragModule, OnlyExistingAbsoluteFilesAreDragged) {
  auto native = std::make_shared<FakeDrag>();
  auto plugin = drag_module(native);
  shell::testing::HarnessApp app;
  auto file = std::filesystem::temp_directory_path() / "tervox drag test.txt";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_TRUE(f);
  std::fclose(f);

  struct Case {
    Json items;
    const char* error;
  } refused[] = {
      {Json::array(), "nothing to drag"},
      {{"relative.txt"}, "not an absolute path: relative.txt"},
      {{file.string(), "/nonexistent/x.png"}, "no such file: /nonexistent/x.png"},
  };
  for (const auto& c : refused)
    EXPECT_EQ(call(plugin, app, "start_drag", {{"item", c.items}, {"icon", ""}}).error, c.error) << c.items.dump();
  EXPECT_EQ(native->starts, 0);

  ASSERT_TRUE(call(plugin, app, "start_drag", {{"item", {file.string()}}, {"icon", "/tmp/i.png"}}).ok);
  EXPECT_EQ(native->uris, std::vector<std::string>{"file://" + file.parent_path().string() + "/tervox%20drag%20test.txt"});
  EXPECT_EQ(native->icon, "/tmp/i.png");

  native->refusal = "cannot start a drag: no mouse button is held";
  EXPECT_EQ(call(plugin, app, "start_drag", {{"item", {file.string()}}, {"icon", ""}}).error, native->refusal);
  std::filesystem::remove(file);
}
