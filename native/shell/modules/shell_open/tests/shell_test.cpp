#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "module_harness.h"
#include "shell_module.h"
#include "shell/scope/checks.h"

namespace fs = std::filesystem;
using namespace shell::modules;
using shell::Json;
using shell::scope::check_program;

namespace {

struct RecordingLauncher : DesktopLauncher {
  std::string open_uri(const std::string& uri) override {
    opened.push_back(uri);
    return {};
  }
  std::string show_item(const std::string& uri) override {
    shown.push_back(uri);
    return {};
  }
  std::vector<std::string> opened, shown;
};

shell::CallScopes ocr_scope() {
  shell::CallScopes s;
  s.command_allow = {Json::parse(R"({"args": true, "name": "bin/ocr", "sidecar": true})")};
  return s;
}

}  // namespace

class ShellModule : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tervox-shell-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The sidecar prints its argument back, writes to stderr and ends with code 3.
    std::ofstream(dir / "ocr") << "#!/bin/sh\nprintf '{\"content\":\"%s\"}\\n' \"$1\"\necho warn >&2\nexit 3\n";
    ::chmod((dir / "ocr").c_str(), 0755);
    launcher = std::make_shared<RecordingLauncher>();
    module = shell_module({dir, launcher});
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  std::shared_ptr<RecordingLauncher> launcher;
  shell::testing::HarnessApp app;
  shell::Plugin module;
};

TEST_F(ShellModule, OpensOnlyWebAndMailLinks) {
  for (const char* link : {"https://example.com/a?b=1", "http://localhost:8080/", "mailto:user@example.com",
                           "HTTPS://EXAMPLE.COM"}) {
    auto r = shell::testing::call(module, app, "open", {{"path", link}});
    EXPECT_TRUE(r.ok) << link << ": " << r.error;
  }
  EXPECT_EQ(launcher->opened.size(), 4u);

  struct {
    const char *link, *says;
  } refused[] = {
      {"file:///etc/passwd", "\"file:\""},
      {"smb://server/share", "\"smb:\""},
      {"javascript:alert(1)", "\"javascript:\""},
      {"tervox-custom:do-something", "\"tervox-custom:\""},
      {"/home/u/report.pdf", "not a link"},
      {"www.example.com", "not a link"},
      {"https://", "not a valid web address"},
      {"https://a b.com", "spaces"},
      {"mailto:", "empty"},
  };
  for (auto c : refused) {
    auto r = shell::testing::call(module, app, "open", {{"path", c.link}});
    EXPECT_FALSE(r.ok) << c.link;
    EXPECT_NE(r.error.find("refusing to open"), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
  }
  EXPECT_EQ(launcher->opened.size(), 4u);
}

TEST_F(ShellModule, RunsTheSidecarBesideTheExecutableWithoutAShell) {
  auto r = shell::testing::call(module, app, "execute",
                                {{"program", "bin/ocr"}, {"args", {"/tmp/a b; rm -rf ~"}}, {"sidecar", true}},
                                ocr_scope());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value["code"], 3);
  EXPECT_EQ(r.value["signal"], nullptr);
  EXPECT_EQ(r.value["stdout"], "{\"content\":\"/tmp/a b; rm -rf ~\"}\n");
  EXPECT_EQ(r.value["stderr"], "warn\n");
}

TEST_F(ShellModule, TheScopeDecidesWhatRuns) {
  struct {
    const char* program;
    bool sidecar;
    shell::CallScopes scopes;
  } refused[] = {
      {"bin/ocr", false, ocr_scope()},  // the same name from PATH
      {"sh", false, ocr_scope()},
      {"bin/ocr", true, {}},            // no scope at all
  };
  for (auto& c : refused) {
    auto r = shell::testing::call(module, app, "execute",
                                  {{"program", c.program}, {"args", Json::array()}, {"sidecar", c.sidecar}}, c.scopes);
    EXPECT_FALSE(r.ok) << c.program;
    EXPECT_NE(r.error.find("not allowed"), std::string::npos) << r.error;
  }
  EXPECT_EQ(check_program(ocr_scope(), "bin/ocr", true, {"x"}), "");
  shell::CallScopes fixed;
  fixed.command_allow = {Json::parse(R"({"name": "bin/ocr", "sidecar": true, "args": [{"validator": "^/[^\\n]+\\.png$"}]})")};
  EXPECT_EQ(check_program(fixed, "bin/ocr", true, {"/tmp/a.png"}), "");
  EXPECT_NE(check_program(fixed, "bin/ocr", true, {"--help"}), "");
  EXPECT_NE(check_program(fixed, "bin/ocr", true, {}), "");
  shell::CallScopes none;
  none.command_allow = {Json::parse(R"({"name": "bin/ocr", "sidecar": true, "args": false})")};
  EXPECT_EQ(check_program(none, "bin/ocr", true, {}), "");
  EXPECT_NE(check_program(none, "bin/ocr", true, {"x"}), "");
}

TEST_F(ShellModule, AMissingSidecarFailsClearly) {
  fs::remove(dir / "ocr");
  auto r = shell::testing::call(module, app, "execute",
                                {{"program", "bin/ocr"}, {"args", Json::array()}, {"sidecar", true}}, ocr_scope());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("cannot start"), std::string::npos) << r.error;
}
