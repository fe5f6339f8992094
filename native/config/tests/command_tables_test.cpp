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

// A catalogued argument as the generator reads its notation.
CatalogueArg declared(const char* key, const char* type, const char* kind, bool absent = false, bool null = false) {
  return {key, type, kind, absent, null || absent};
}
const CatalogueArg kNoAnswer{"", "null", "null", false, true};

// A small tree: plugin "demo" with one typed row and one hand-written one.
std::vector<shell::Plugin> demo(std::vector<shell::Command> rows) { return {shell::make_plugin("demo", std::move(rows))}; }

TEST(CommandTables, FindEachDisagreementOfRowCatalogueAndAccessTable) {
  const std::map<std::string, CatalogueCommand> catalogue = {
      {"plugin:demo|open", {{declared("path", "string", "string")}, kNoAnswer}},
      {"plugin:demo|raw", {{}, kNoAnswer}},
  };
  auto open = [] { return shell::task_command("open", done, arg<std::string>("path")); };
  auto raw = [] { return shell::task_command("raw", [] { return shell::Outcome::success(); }); };
  auto unsaid = [] { return shell::Command{"raw", shell::RunOn::Task, [](shell::Invocation&) { return shell::Outcome::success(); }}; };
  AccessTable allowing_open;
  allowing_open.allowed_commands["plugin:demo|open"] = {};
  struct Case {
    const char* name;
    std::vector<shell::Command> rows;
    std::map<std::string, CatalogueCommand> catalogue;
    AccessTable access;
    std::vector<std::string> found;
  } cases[] = {
      {"all agree", {open(), raw()}, catalogue, allowing_open, {}},
      {"a body that reads by hand and declares nothing", {open(), unsaid()}, catalogue, allowing_open,
       {"plugin:demo|raw: a row that does not declare the arguments it reads"}},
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
      {"an answer of another kind than its catalogue's result",
       {open(), shell::Command{"raw", shell::RunOn::Task, shell::answering("boolean", shell::takes([](shell::Invocation&) { return shell::Outcome::success(true); }))}},
       catalogue, allowing_open, {"plugin:demo|raw: answers boolean but its catalogue's result is null"}},
      {"an answer of its catalogue's kind",
       {open(), shell::Command{"raw", shell::RunOn::Task, shell::answering("null", shell::takes([](shell::Invocation&) { return shell::Outcome::success(); }))}},
       catalogue, allowing_open, {}},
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
  const std::map<std::string, CatalogueCommand> catalogue = {{"plugin:demo|later", {{}, kNoAnswer}}};
  EXPECT_EQ(command_table_mismatches({}, catalogue, t, {"plugin:demo|later"}), std::vector<std::string>{});
  auto answered = demo({shell::task_command("later", [] { return shell::Outcome::success(); })});
  EXPECT_EQ(command_table_mismatches(answered, catalogue, t, {"plugin:demo|later"}),
            std::vector<std::string>{"plugin:demo|later: has a row after all"});
}

TEST(CommandTables, AHandBuiltPluginIsCheckedByItsNames) {
  shell::Plugin p;
  p.id = "demo";
  p.commands = {"scan"};
  EXPECT_EQ(command_table_mismatches({p}, {}, {}), std::vector<std::string>{"plugin:demo|scan: a row with no catalogue entry"});
}

// How the notation reads into kinds is the generator's own table; here,
// each way a row's kind can disagree with what it read.
TEST(CommandTables, ARowReadsTheKindItsCatalogueGives) {
  struct Case {
    CatalogueArg catalogued;
    shell::ArgDecl row;
    bool agrees;
  } cases[] = {
      {declared("a", "string", "string"), {"a", "string", false}, true},
      {declared("a", "string?", "string", true), {"a", "string", true}, true},
      {declared("a", "string|null", "string", false, true), {"a", "string", true}, false},  // a null may come, but the key may not be left out
      {declared("a", "string|null", "string", false, true), {"a", "any", false}, true},
      {declared("a", "string", "string"), {"a", "string", true}, false},
      {declared("a", "[{kind: string}]", "array"), {"a", "any", false}, true},
      {declared("a", "[{name: string}]", "array"), {"a", "string[]", false}, false},
      {declared("a", "string|number", "mixed"), {"a", "string", false}, false},
      {declared("a", "any", "any"), {"a", "number", false}, true},
      {declared("a", "boolean", "boolean"), {"a", "number", false}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.catalogued.type + " read as " + c.row.kind);
    shell::Command row{"f", shell::RunOn::Task, shell::CommandBody([](shell::Invocation&) { return shell::Outcome::success(); }, {c.row})};
    auto found = command_table_mismatches(demo({row}), {{"plugin:demo|f", {{c.catalogued}, kNoAnswer}}}, {});
    EXPECT_EQ(found.empty(), c.agrees) << (found.empty() ? "" : found[0]);
  }
}

}  // namespace
}  // namespace config
