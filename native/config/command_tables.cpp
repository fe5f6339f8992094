#include "config/command_tables.h"

#include <set>

namespace config {

namespace {

std::string arg_mismatch(const shell::ArgDecl& row, const CatalogueArg& catalogued) {
  if (catalogued.may_be_absent != row.optional)
    return catalogued.may_be_absent ? "is optional in its catalogue" : "is required in its catalogue";
  // A row that reads any JSON value checks the value itself.
  if (row.kind == "any") return {};
  if (catalogued.may_be_null != row.optional)
    return catalogued.may_be_null ? "may be null in its catalogue" : "may not be null in its catalogue";
  if (catalogued.kind == "any" || catalogued.kind == row.kind) return {};
  return "is read as " + row.kind + " but catalogued as " + catalogued.type;
}

}  // namespace

std::vector<std::string> command_table_mismatches(const std::vector<shell::Plugin>& plugins,
                                                  const std::map<std::string, CatalogueCommand>& catalogued,
                                                  const AccessTable& access,
                                                  const std::set<std::string>& rowless) {
  std::vector<std::string> out;
  std::set<std::string> rows;
  for (const shell::Plugin& p : plugins)
    for (const std::string& name : p.commands) {
      // A plugin built by hand lists its names alone.
      shell::CommandSignature row{name, std::nullopt};
      for (const auto& s : p.signatures)
        if (s.name == name) row = s;
      const std::string key = "plugin:" + p.id + "|" + row.name;
      if (!rows.insert(key).second) out.push_back(key + ": two rows");
      auto it = catalogued.find(key);
      if (it == catalogued.end()) {
        out.push_back(key + ": a row with no catalogue entry");
        continue;
      }
      if (!row.args) {
        out.push_back(key + ": a row that does not declare the arguments it reads");
        continue;
      }
      std::map<std::string, const CatalogueArg*> declared;
      for (const auto& a : it->second.args) declared[a.key] = &a;
      std::set<std::string> read;
      for (const shell::ArgDecl& a : *row.args) {
        read.insert(a.key);
        auto d = declared.find(a.key);
        if (d == declared.end()) out.push_back(key + ": reads `" + a.key + "`, which its catalogue does not list");
        else if (auto why = arg_mismatch(a, *d->second); !why.empty()) out.push_back(key + ": `" + a.key + "` " + why);
      }
      for (const auto& [name, type] : declared)
        if (!read.count(name)) out.push_back(key + ": does not read `" + name + "`, which its catalogue lists");
      const CatalogueArg& result = it->second.result;
      if (row.answers && *row.answers != result.kind && result.kind != "any")
        out.push_back(key + ": answers " + *row.answers + " but its catalogue's result is " + result.type);
    }
  for (const auto& [key, grants] : access.allowed_commands) {
    if (rows.count(key) || access.denied_commands.count(key)) continue;
    if (rowless.count(key)) continue;
    out.push_back(key + (catalogued.count(key) ? ": a catalogue entry the access table admits, with no row"
                                               : ": admitted by the access table, with no catalogue entry and no row"));
  }
  for (const auto& key : rowless)
    if (rows.count(key)) out.push_back(key + ": has a row after all");
  return out;
}

}  // namespace config
