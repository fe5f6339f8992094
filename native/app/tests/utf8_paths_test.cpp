// Broken UTF-8 reads the same through every way bytes come in: one U+FFFD
// per ill-formed sequence, whether the bytes are a database value, another
// program's output, a clipboard's HTML or a requested asset path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "module_harness.h"
#include "plugins/clipboard/formats.h"
#include "shell/core/assets.h"
#include "shell_module.h"
#include "sql_module.h"

namespace fs = std::filesystem;
using shell::Json;

namespace {

struct NoLauncher : shell::modules::DesktopLauncher {
  std::string open_uri(const std::string&) override { return {}; }
  std::string show_item(const std::string&) override { return {}; }
};

std::string hex(const std::string& bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

class Utf8Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tervox-utf8-paths-" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // A text column holding the bytes, read back through the sql module.
  std::string through_sql(const std::string& bytes) {
    auto module = shell::modules::sql_module(dir);
    const std::string db = "sqlite:" + (dir / "t.db").string();
    EXPECT_TRUE(shell::testing::call(module, app, "load", {{"db", db}}).ok);
    auto rows = shell::testing::call(
        module, app, "select", {{"db", db}, {"query", "SELECT CAST(X'" + hex(bytes) + "' AS TEXT) AS t"}, {"values", Json::array()}});
    EXPECT_TRUE(rows.ok) << rows.error;
    shell::testing::call(module, app, "close", {{"db", db}});
    return rows.ok ? rows.value.at(0).at("t").get<std::string>() : "";
  }

  // A program that writes the bytes to its standard output, run by the shell module.
  std::string through_program(const std::string& bytes) {
    std::ofstream(dir / "bytes", std::ios::binary) << bytes;
    std::ofstream(dir / "print") << "#!/bin/sh\ncat \"$1\"\n";
    fs::permissions(dir / "print", fs::perms::owner_all);
    auto module = shell::modules::shell_module({dir, std::make_shared<NoLauncher>()});
    shell::CallScopes scope;
    scope.command_allow = {Json::parse(R"({"args": true, "name": "print", "sidecar": true})")};
    auto r = shell::testing::call(module, app, "execute",
                                  {{"program", "print"}, {"args", {(dir / "bytes").string()}}, {"sidecar", true}}, scope);
    EXPECT_TRUE(r.ok) << r.error;
    return r.ok ? r.value.at("stdout").get<std::string>() : "";
  }

  fs::path dir;
  shell::testing::HarnessApp app;
};

TEST_F(Utf8Paths, EachIllFormedSequenceIsOneReplacementOnEveryPath) {
  const std::string R = "\xEF\xBF\xBD";
  const struct {
    std::string in, out;
  } cases[] = {
      {"a\xE2\x82" "b\xF0\x9F\x98" "c", "a" + R + "b" + R + "c"},  // two cut sequences
      {"\xC0\xAF", R + R},                                          // overlong: no sequence starts
      {"\xED\xA0\x80", R + R + R},                                  // surrogate
      {"x\xF4\x90", "x" + R + R},                                   // above U+10FFFF
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},  // well-formed stays
  };
  const struct {
    const char* name;
    std::function<std::string(const std::string&)> read;
  } paths[] = {
      {"sql", [&](const std::string& b) { return through_sql(b); }},
      {"program output", [&](const std::string& b) { return through_program(b); }},
      {"clipboard html", [](const std::string& b) { return clipboard::html_to_utf8("\xEF\xBB\xBF" + b).value_or("?"); }},
      {"asset path", [](const std::string& b) { return shell::request_path_to_key("/" + b).substr(1); }},
  };
  for (const auto& p : paths)
    for (const auto& c : cases) EXPECT_EQ(p.read(c.in), c.out) << p.name << ": " << hex(c.in);
}

}  // namespace
