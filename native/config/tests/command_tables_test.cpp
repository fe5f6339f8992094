#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/command_tables.h"
#include "shell/core/args.h"

namespace config {
namespace {

using shell::arg;
using shell::optional_arg;

shell::Outcome done(const std::string&) { return shell::Outcome::success(); }

// A small tree: plugin "demo" with one typed row and one hand-written one.
std::vector<shell::Plugin> demo(std::vector<shell::Command> rows) { return {shell::make_plugin("demo", std::move(rows))}; }

TEST(CommandTables, FindEachDisagreementOfRowCatalogueAndAccessTable) {
  const std::map<std::string, CatalogueCommand> catalogue = {
      {"plugin:demo|open", {{{"path", "string"}}, "null"}},
      {"plugin:demo|raw", {{{"anything", "any?"}}, "null"}},
  };
  auto open = [] { return shell::task_command("open", done, arg<std::string>("path")); };
  auto raw = [] { return shell::Command{"raw", shell::RunOn::Task, [](shell::Invocation&) { return shell::Outcome::success(); }}; };
  AccessTable allowing_open;
  allowing_open.allowed_commands["plugin:demo|open"] = {};
  struct Case {
    const char* name;
    std::vector<shell::Command> rows;
    std::map<std::string, CatalogueCommand> catalogue;
    AccessTable access;
    std::vector<std::string> found;
  } cases[] = {
      {"all agree; a hand-written body is checked by name", {open(), raw()}, catalogue, allowing_open, {}},
      {"a row missing from its catalogue",
       {open(), raw(), shell::task_command("close", done, arg<std::string>("path"))},
       catalogue, allowing_open, {"plugin:demo|close: a row with no catalogue entry"}},
      {"an admitted catalogue entry with no row", {raw()}, catalogue, allowing_open,
       {"plugin:demo|open: a catalogue entry the access table admits, with no row"}},
      // The catalogues hold the whole permission set; what no page may call needs no body.
      {"a refused catalogue entry with no row", {raw()}, catalogue, {}, {}},
      {"an admitted key that is also denied", {raw()}, catalogue,
       [] {
         AccessTable t;
         t.allowed_commands["plugin:demo|open"] = {};
         t.denied_commands["plugin:demo|open"] = {};
         return t;
       }(),
       {}},
      {"an admitted key in no catalogue and no table", {open(), raw()}, catalogue,
       [] {
         AccessTable t;
         t.allowed_commands["plugin:demo|open"] = {};
         t.allowed_commands["plugin:demo|gone"] = {};
         return t;
       }(),
       {"plugin:demo|gone: admitted by the access table, with no catalogue entry and no row"}},
      {"an argument under another name",
       {shell::task_command("open", done, arg<std::string>("file")), raw()}, catalogue, allowing_open,
       {"plugin:demo|open: reads `file`, which its catalogue does not list",
        "plugin:demo|open: does not read `path`, which its catalogue lists"}},
      {"an argument of another kind",
       {shell::task_command("open", [](double) { return shell::Outcome::success(); }, arg<double>("path")), raw()},
       catalogue, allowing_open, {"plugin:demo|open: `path` is read as number but catalogued as string"}},
      {"a required argument read as optional",
       {shell::task_command("open", [](const std::optional<std::string>&) { return shell::Outcome::success(); },
                            optional_arg<std::string>("path")),
        raw()},
       catalogue, allowing_open, {"plugin:demo|open: `path` is required in its catalogue"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(command_table_mismatches(demo(std::move(c.rows)), c.catalogue, c.access), c.found);
  }
}

TEST(CommandTables, AKeyAnsweredByNoModuleOnPurposeIsNamed) {
  AccessTable t;
  t.allowed_commands["plugin:demo|later"] = {};
  const std::map<std::string, CatalogueCommand> catalogue = {{"plugin:demo|later", {{}, "null"}}};
  EXPECT_EQ(command_table_mismatches({}, catalogue, t, {"plugin:demo|later"}), std::vector<std::string>{});
  auto answered = demo({shell::Command{"later", shell::RunOn::Task, [](shell::Invocation&) { return shell::Outcome::success(); }}});
  EXPECT_EQ(command_table_mismatches(answered, catalogue, t, {"plugin:demo|later"}),
            std::vector<std::string>{"plugin:demo|later: has a row after all"});
}

TEST(CommandTables, AHandBuiltPluginIsCheckedByItsNames) {
  shell::Plugin p;
  p.id = "demo";
  p.commands = {"scan"};
  EXPECT_EQ(command_table_mismatches({p}, {}, {}), std::vector<std::string>{"plugin:demo|scan: a row with no catalogue entry"});
}

TEST(CommandTables, CatalogueNotationMatchesTheKindARowReads) {
  struct Case {
    const char* type;
    shell::ArgDecl row;
    bool agrees;
  } cases[] = {
      {"string (base64)", {"a", "string", false}, true},
      {"\"start\"|\"current\"|\"end\"", {"a", "string", false}, true},
      {"string?", {"a", "string", true}, true},
      {"string|null", {"a", "string", true}, false},  // a null may come, but the key may not be left out
      {"string|null", {"a", "any", false}, true},
      {"{x: number, y: number}?", {"a", "object", true}, true},
      {"[{rid: number, kind: string}]", {"a", "any", false}, true},
      {"string[]", {"a", "string[]", false}, true},
      {"[{name: string}]", {"a", "string[]", false}, false},
      {"boolean", {"a", "number", false}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    shell::Command row{"f", shell::RunOn::Task, shell::CommandBody([](shell::Invocation&) { return shell::Outcome::success(); }, {c.row})};
    auto found = command_table_mismatches(demo({row}), {{"plugin:demo|f", {{{"a", c.type}}, "null"}}}, {});
    EXPECT_EQ(found.empty(), c.agrees) << (found.empty() ? "" : found[0]);
  }
}

}  // namespace
}  // namespace config
