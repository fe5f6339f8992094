#include "config/command_tables.h"

#include <set>

namespace config {

namespace {

// Splits a type text at its top-level `|`, outside brackets and quotes.
std::vector<std::string> members(const std::string& type) {
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  bool quoted = false;
  for (char ch : type) {
    if (ch == '"') quoted = !quoted;
    if (!quoted && (ch == '[' || ch == '{' || ch == '(')) ++depth;
    if (!quoted && (ch == ']' || ch == '}' || ch == ')')) --depth;
    if (ch == '|' && depth == 0 && !quoted) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  out.push_back(cur);
  for (auto& m : out) {
    auto note = m.find(" (");  // "string (base64)" is a string
    if (note != std::string::npos && m.front() != '{' && m.front() != '[') m.erase(note);
    while (!m.empty() && m.front() == ' ') m.erase(m.begin());
    while (!m.empty() && m.back() == ' ') m.pop_back();
  }
  return out;
}

// The kind of value one member of a catalogue type is, in the rows' terms.
std::string kind_of(const std::string& member) {
  if (member == "string" || member.front() == '"') return "string";
  if (member == "number" || member == "boolean" || member == "any") return member;
  if (member == "string[]" || member == "[string]") return "string[]";
  if (member.back() == ']') return "array";
  return "object";  // {…}, object, or a named type
}

std::string arg_mismatch(const shell::ArgDecl& row, const std::string& catalogue_type) {
  std::string type = catalogue_type;
  bool absent_ok = !type.empty() && type.back() == '?';
  if (absent_ok) type.pop_back();
  bool null_ok = absent_ok;
  std::set<std::string> kinds;
  for (const auto& m : members(type)) {
    if (m == "null") null_ok = true;
    else kinds.insert(kind_of(m));
  }
  if (absent_ok != row.optional) return absent_ok ? "is optional in its catalogue" : "is required in its catalogue";
  // A row that reads any JSON value checks the value itself.
  if (row.kind == "any") return {};
  if (null_ok != row.optional) return null_ok ? "may be null in its catalogue" : "may not be null in its catalogue";
  if (kinds.count("any")) return {};
  if (kinds.size() != 1 || *kinds.begin() != row.kind)
    return "is read as " + row.kind + " but catalogued as " + catalogue_type;
  return {};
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
      if (!row.args) continue;  // a hand-written body: only its name is known
      std::map<std::string, std::string> declared;
      for (const auto& a : it->second.args) declared[a.key] = a.type;
      std::set<std::string> read;
      for (const shell::ArgDecl& a : *row.args) {
        read.insert(a.key);
        auto d = declared.find(a.key);
        if (d == declared.end()) out.push_back(key + ": reads `" + a.key + "`, which its catalogue does not list");
        else if (auto why = arg_mismatch(a, d->second); !why.empty()) out.push_back(key + ": `" + a.key + "` " + why);
      }
      for (const auto& [name, type] : declared)
        if (!read.count(name)) out.push_back(key + ": does not read `" + name + "`, which its catalogue lists");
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
