// Turns the permission catalogues and the access table, kept as JSON data
// files, into C++ construction code, and refuses data that breaks the
// rules the program relies on.
//
// permgen <permissions dir> <access.json> <catalogues.cpp> <access.cpp> [commands.md [commands.gen.ts]]
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
// Keeps the files' key order, so the docs list arguments as written.
using json = nlohmann::ordered_json;

namespace {

struct Failure {
  std::string text;
};
[[noreturn]] void fail(const std::string& text) { throw Failure{text}; }
void require(bool ok, const std::string& text) {
  if (!ok) fail(text);
}

struct Entry {
  std::string id, description;
  std::vector<std::string> allow, deny;
  std::optional<std::vector<json>> scope_allow, scope_deny;
};
struct Group {
  std::string id, description;
  std::vector<std::string> members;
};
struct CommandDoc {
  std::string args, result, does;
};
// A command's signature in the catalogue's notation: arguments in the
// file's order, each with its type text ("string?", "{x: number}|null" …).
struct Signature {
  std::vector<std::pair<std::string, std::string>> args;
  std::string result;
};
struct Catalogue {
  std::string key;
  std::string about;
  std::vector<CommandDoc> docs;  // parallel to commands
  std::vector<Signature> signatures;  // parallel to commands
  std::map<std::string, std::string> types;  // named types the signatures use
  Group default_group;
  std::vector<std::string> commands;  // in the file's order
  std::map<std::string, Entry> entries;
  std::map<std::string, Group> groups;
  std::optional<json> schema;
};

std::string hyphenated(std::string s) {
  std::replace(s.begin(), s.end(), '_', '-');
  return s;
}

std::vector<std::string> strings(const json& j, const std::string& where) {
  require(j.is_array(), where + ": expected a list of texts");
  std::vector<std::string> out;
  for (const auto& v : j) {
    require(v.is_string(), where + ": expected a text");
    out.push_back(v.get<std::string>());
  }
  return out;
}

std::string text(const json& j, const char* field, const std::string& where) {
  require(j.contains(field) && j[field].is_string(), where + ": missing text \"" + field + "\"");
  return j[field].get<std::string>();
}

bool uses_build_setting(const json& v) {
  if (v.is_object()) {
    if (v.contains("$build")) return true;
    for (const auto& [k, x] : v.items())
      if (uses_build_setting(x)) return true;
  } else if (v.is_array()) {
    for (const auto& x : v)
      if (uses_build_setting(x)) return true;
  }
  return false;
}

Catalogue read_catalogue(const fs::path& file) {
  std::ifstream in(file);
  json j;
  try {
    j = json::parse(in);
  } catch (const std::exception& e) {
    fail(file.string() + ": " + e.what());
  }
  std::string where = file.filename().string();
  Catalogue c;
  c.key = text(j, "namespace", where);
  c.about = j.value("about", "");
  require(c.key + ".json" == file.filename().string(), where + ": file name must be the namespace");

  require(j.contains("default") && j["default"].is_object(), where + ": missing default group");
  c.default_group = {"default", text(j["default"], "description", where),
                     strings(j["default"]["members"], where + " default")};

  static const std::regex snake("[a-z][a-z0-9_]*");
  for (const auto& cmd : j.value("commands", json::array())) {
    std::string name = text(cmd, "name", where);
    require(std::regex_match(name, snake), where + ": command name not snake_case: " + name);
    require(std::find(c.commands.begin(), c.commands.end(), name) == c.commands.end(),
            where + ": command listed twice: " + name);
    c.commands.push_back(name);
    std::string args;
    const json arg_types = cmd.value("args", json::object());
    Signature sig{{}, cmd.value("result", "null")};
    for (const auto& [arg, type] : arg_types.items()) {
      require(type.is_string(), where + " " + name + ": argument type must be a text: " + arg);
      args += (args.empty() ? "`" : ", `") + arg + "`: " + type.get<std::string>();
      sig.args.emplace_back(arg, type.get<std::string>());
    }
    c.docs.push_back({args.empty() ? "none" : args, sig.result, cmd.value("does", "")});
    c.signatures.push_back(std::move(sig));
    Entry allow{"allow-" + hyphenated(name),
                "Enables the " + name + " command without any pre-configured scope.", {name}, {}};
    Entry deny{"deny-" + hyphenated(name),
               "Denies the " + name + " command without any pre-configured scope.", {}, {name}};
    c.entries[allow.id] = allow;
    c.entries[deny.id] = deny;
  }
  for (const auto& e : j.value("entries", json::array())) {
    Entry entry{text(e, "identifier", where), text(e, "description", where), {}, {}};
    if (e.contains("commands")) {
      entry.allow = strings(e["commands"].value("allow", json::array()), where + " " + entry.id);
      entry.deny = strings(e["commands"].value("deny", json::array()), where + " " + entry.id);
    }
    if (e.contains("scope")) {
      const auto& s = e["scope"];
      if (s.contains("allow")) entry.scope_allow = s["allow"].get<std::vector<json>>();
      if (s.contains("deny")) entry.scope_deny = s["deny"].get<std::vector<json>>();
    }
    for (const auto& cmd : entry.allow)
      require(std::count(c.commands.begin(), c.commands.end(), cmd), where + " " + entry.id + ": unknown command " + cmd);
    for (const auto& cmd : entry.deny)
      require(std::count(c.commands.begin(), c.commands.end(), cmd), where + " " + entry.id + ": unknown command " + cmd);
    require(!c.entries.count(entry.id), where + ": entry defined twice: " + entry.id);
    c.entries[entry.id] = entry;
  }
  for (const auto& g : j.value("groups", json::array())) {
    Group group{text(g, "identifier", where), text(g, "description", where),
                strings(g["members"], where + " group")};
    require(group.id != "default", where + ": \"default\" is not a named group");
    require(!c.groups.count(group.id) && !c.entries.count(group.id),
            where + ": identifier defined twice: " + group.id);
    c.groups[group.id] = group;
  }
  const json types = j.value("types", json::object());
  for (const auto& [type, form] : types.items()) {
    require(form.is_string(), where + ": type " + type + " must be a text");
    c.types[type] = form.get<std::string>();
  }
  if (j.contains("global_scope_schema")) c.schema = j["global_scope_schema"];
  require(!c.schema || !uses_build_setting(*c.schema), where + ": build settings belong to the access table");
  return c;
}

// ---- invariants ------------------------------------------------------------

void check_members(const std::map<std::string, Catalogue>& all) {
  for (const auto& [key, c] : all) {
    std::vector<const Group*> groups{&c.default_group};
    for (const auto& [id, g] : c.groups) groups.push_back(&g);
    for (const Group* g : groups)
      for (const auto& m : g->members) {
        auto colon = m.find(':');
        if (colon == std::string::npos) {
          require(c.entries.count(m) || c.groups.count(m), key + " " + g->id + ": unknown member " + m);
          continue;
        }
        auto other = all.find(m.substr(0, colon));
        require(other != all.end(), key + " " + g->id + ": unknown namespace in " + m);
        std::string id = m.substr(colon + 1);
        require(id == "default" || other->second.entries.count(id) || other->second.groups.count(id),
                key + " " + g->id + ": unknown member " + m);
      }
  }
}

bool is_own(const std::string& key) { return key.rfind("mor-", 0) == 0; }

void check_own(const Catalogue& c) {
  require(c.default_group.description == "Default permissions for the plugin",
          c.key + ": own default group description");
  std::vector<std::string> expected;
  for (const auto& cmd : c.commands) expected.push_back("allow-" + hyphenated(cmd));
  require(c.default_group.members == expected, c.key + ": default group must list every allow entry in command order");
  require(c.entries.size() == 2 * c.commands.size() && c.groups.empty() && !c.schema,
          c.key + ": own catalogues hold one allow and one deny entry per command, nothing else");
}

struct Key {
  std::string ns, command;
};
Key split_key(const std::string& key) {
  static const std::regex form("plugin:([a-z][a-z0-9-]*)\\|([a-z][a-z0-9_]*)");
  std::smatch m;
  require(std::regex_match(key, m, form), "malformed command key: " + key);
  return {m[1], m[2]};
}

bool catalogued(const std::map<std::string, Catalogue>& all, const Key& k, bool deny) {
  auto it = all.find(k.ns);
  if (it == all.end()) return false;
  for (const auto& [id, e] : it->second.entries) {
    const auto& list = deny ? e.deny : e.allow;
    if (std::count(list.begin(), list.end(), k.command)) return true;
  }
  return false;
}

// ---- emission ---------------------------------------------------------------

std::string lit(const std::string& s) {
  std::string out = "\"";
  for (unsigned char ch : s) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (ch < 0x20 || ch >= 0x7f) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\%03o", ch);
      out += buf;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out + "\"";
}

std::string value(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "Json(nullptr)";
    case json::value_t::boolean: return v.get<bool>() ? "Json(true)" : "Json(false)";
    case json::value_t::number_integer: return "Json(std::int64_t{" + std::to_string(v.get<std::int64_t>()) + "})";
    case json::value_t::number_unsigned: return "Json(std::uint64_t{" + std::to_string(v.get<std::uint64_t>()) + "u})";
    case json::value_t::number_float: {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", v.get<double>());
      return std::string("Json(double{") + buf + "})";
    }
    case json::value_t::string: return "Json(std::string(" + lit(v.get<std::string>()) + "))";
    case json::value_t::array: {
      std::string out = "arr({";
      for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + value(v[i]);
      return out + "})";
    }
    case json::value_t::object: {
      if (v.size() == 1 && v.contains("$build")) {
        const auto setting = v["$build"];
        require(setting == "ai_service_url_pattern" || setting == "gallery_url_pattern",
                "unknown build setting " + setting.dump());
        return "Json(std::string(" + setting.get<std::string>() + "()))";
      }
      std::string out = "obj({";
      bool first = true;
      for (const auto& [k, x] : v.items()) {
        out += (first ? "{" : ", {") + lit(k) + ", " + value(x) + "}";
        first = false;
      }
      return out + "})";
    }
    default: fail("unsupported scope value " + v.dump());
  }
}

std::string values(const std::vector<json>& list) {
  std::string out = "std::vector<ScopeValue>{";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + value(list[i]);
  return out + "}";
}

std::string texts(const std::vector<std::string>& list) {
  std::string out = "{";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + lit(list[i]);
  return out + "}";
}

const char* kHelpers = R"(using shell::Json;

[[maybe_unused]] Json arr(std::initializer_list<Json> items) {
  Json a = Json::array();
  for (const auto& v : items) a.push_back(v);
  return a;
}

[[maybe_unused]] Json obj(std::initializer_list<std::pair<const char*, Json>> fields) {
  Json o = Json::object();
  for (const auto& [k, v] : fields) o[k] = v;
  return o;
}
)";

std::string emit_catalogues(const std::map<std::string, Catalogue>& all) {
  std::ostringstream o;
  o << "// Generated by permgen from native/config/permissions. Do not edit.\n"
    << "#include <cstdint>\n#include <initializer_list>\n#include <map>\n#include <string>\n#include <utility>\n"
    << "#include <vector>\n\n#include \"config/permissions.h\"\n\nnamespace config {\nnamespace {\n\n"
    << kHelpers << "\n";
  int n = 0;
  for (const auto& [key, c] : all) {
    o << "// " << key << "\nvoid add_catalogue_" << n++ << "(PermissionCatalogues& map) {\n"
      << "  PermissionCatalogue c;\n"
      << "  c.default_group = PermissionGroup{\"default\", " << lit(c.default_group.description) << ", "
      << texts(c.default_group.members) << "};\n";
    for (const auto& [id, e] : c.entries) {
      o << "  {\n    PermissionEntry e;\n    e.identifier = " << lit(id) << ";\n"
        << "    e.description = std::string(" << lit(e.description) << ");\n";
      if (!e.allow.empty()) o << "    e.allowed_commands = " << texts(e.allow) << ";\n";
      if (!e.deny.empty()) o << "    e.denied_commands = " << texts(e.deny) << ";\n";
      if (e.scope_allow) o << "    e.scope_allow = " << values(*e.scope_allow) << ";\n";
      if (e.scope_deny) o << "    e.scope_deny = " << values(*e.scope_deny) << ";\n";
      o << "    put(c.entries, " << lit(id) << ", std::move(e));\n  }\n";
    }
    for (const auto& [id, g] : c.groups)
      o << "  put(c.named_groups, " << lit(id) << ", PermissionGroup{" << lit(id) << ", "
        << lit(g.description) << ", " << texts(g.members) << "});\n";
    if (c.schema) o << "  c.global_scope_schema = " << value(*c.schema) << ";\n";
    o << "  put(map, " << lit(key) << ", std::move(c));\n}\n\n";
  }
  o << "}  // namespace\n\nPermissionCatalogues permission_catalogues() {\n  PermissionCatalogues map;\n";
  for (int i = 0; i < n; ++i) o << "  add_catalogue_" << i << "(map);\n";
  o << "  return map;\n}\n\nstd::map<std::string, CatalogueCommand> catalogue_commands() {\n"
    << "  std::map<std::string, CatalogueCommand> map;\n";
  for (const auto& [key, c] : all)
    for (std::size_t i = 0; i < c.commands.size(); ++i) {
      o << "  map.emplace(" << lit("plugin:" + key + "|" + c.commands[i]) << ", CatalogueCommand{{";
      const Signature& sig = c.signatures[i];
      for (std::size_t k = 0; k < sig.args.size(); ++k)
        o << (k ? ", " : "") << "{" << lit(sig.args[k].first) << ", " << lit(sig.args[k].second) << "}";
      o << "}, " << lit(sig.result) << "});\n";
    }
  o << "  return map;\n}\n\n}  // namespace config\n";
  return o.str();
}

struct Access {
  std::vector<std::string> windows, webviews;
  std::vector<std::string> allowed, denied;
  std::map<std::string, std::uint64_t> scope_of;  // command key -> scope id
  std::map<std::string, std::vector<std::string>> windows_of;  // command key -> the only windows it answers
  std::map<std::uint64_t, std::pair<std::vector<json>, std::vector<json>>> scopes;
  std::map<std::string, std::pair<std::vector<json>, std::vector<json>>> globals;
};

Access read_access(const fs::path& file, const std::map<std::string, Catalogue>& all) {
  std::ifstream in(file);
  json j;
  try {
    j = json::parse(in);
  } catch (const std::exception& e) {
    fail(file.string() + ": " + e.what());
  }
  Access a;
  const json& grant = j.at("grant");
  require(grant.value("origin", "") == "local", "access: only grants for the application's own pages are supported");
  a.windows = strings(grant.at("windows"), "access grant windows");
  a.webviews = strings(grant.at("webviews"), "access grant webviews");
  auto keys = [&](const json& by_ns, bool deny) {
    std::vector<std::string> out;
    for (const auto& [ns, cmds] : by_ns.items())
      for (const auto& cmd : strings(cmds, "access " + ns)) {
        std::string key = "plugin:" + ns + "|" + cmd;
        require(catalogued(all, split_key(key), deny),
                key + (deny ? " has no deny entry in its catalogue" : " has no allow entry in its catalogue"));
        require(std::find(out.begin(), out.end(), key) == out.end(), key + " listed twice");
        out.push_back(key);
      }
    std::sort(out.begin(), out.end());
    return out;
  };
  a.allowed = keys(j.at("allowed"), false);
  a.denied = keys(j.at("denied"), true);
  if (j.contains("windows_of")) {
    for (const auto& [key, windows] : j.at("windows_of").items()) {
      require(std::count(a.allowed.begin(), a.allowed.end(), key), "windows_of on a key that is not allowed: " + key);
      a.windows_of[key] = strings(windows, "access windows_of " + key);
    }
  }
  for (const auto& s : j.at("command_scopes")) {
    std::uint64_t id = s.at("id").get<std::uint64_t>();
    std::string key = s.at("command").get<std::string>();
    require(std::count(a.allowed.begin(), a.allowed.end(), key), "scope " + std::to_string(id) + " on a key that is not allowed: " + key);
    require(!a.scopes.count(id) && !a.scope_of.count(key), "scope id or key used twice: " + key);
    a.scope_of[key] = id;
    a.scopes[id] = {s.at("allow").get<std::vector<json>>(), s.at("deny").get<std::vector<json>>()};
  }
  for (const auto& [ns, s] : j.at("global_scopes").items()) {
    require(all.count(ns), "global scope for an unknown namespace: " + ns);
    a.globals[ns] = {s.at("allow").get<std::vector<json>>(), s.at("deny").get<std::vector<json>>()};
  }
  return a;
}

std::string emit_access(const Access& a) {
  std::ostringstream o;
  o << "// Generated by permgen from native/config/access.json. Do not edit.\n"
    << "#include <cstdint>\n#include <initializer_list>\n#include <string>\n#include <utility>\n#include <vector>\n\n"
    << "#include \"config/access.h\"\n\nnamespace config {\nnamespace {\n\n" << kHelpers << "\n"
    << "std::vector<CommandGrant> grant(std::optional<std::uint64_t> scope = std::nullopt) {\n"
    << "  return {make_grant(GrantOrigin::Local(), " << texts(a.windows) << ", " << texts(a.webviews) << ", scope)};\n"
    << "}\n\n"
    << "[[maybe_unused]] std::vector<CommandGrant> grant_to(std::initializer_list<std::string_view> windows) {\n"
    << "  return {make_grant(GrantOrigin::Local(), windows, {})};\n"
    << "}\n\n}  // namespace\n\nAccessTable access_table() {\n  AccessTable t;\n";
  for (const auto& key : a.allowed) {
    auto s = a.scope_of.find(key);
    auto w = a.windows_of.find(key);
    if (w != a.windows_of.end()) {
      require(s == a.scope_of.end(), key + ": a command with windows of its own takes no scope");
      o << "  put(t.allowed_commands, " << lit(key) << ", grant_to(" << texts(w->second) << "));\n";
      continue;
    }
    o << "  put(t.allowed_commands, " << lit(key) << ", grant("
      << (s == a.scope_of.end() ? "" : std::to_string(s->second) + "u") << "));\n";
  }
  for (const auto& key : a.denied) o << "  put(t.denied_commands, " << lit(key) << ", grant());\n";
  for (const auto& [id, s] : a.scopes)
    o << "  t.command_scopes.insert_or_assign(" << id << "u, ScopeSet{" << values(s.first) << ", "
      << values(s.second) << "});\n";
  for (const auto& [ns, s] : a.globals)
    o << "  put(t.global_scopes, " << lit(ns) << ", ScopeSet{" << values(s.first) << ", " << values(s.second) << "});\n";
  o << "  return t;\n}\n\n}  // namespace config\n";
  return o.str();
}

std::string cell(std::string s) {
  std::string out;
  for (char ch : s) out += ch == '|' ? std::string("\\|") : std::string(1, ch);
  return out;
}

// The command reference that module and front-end developers work from.
std::string emit_docs(const std::map<std::string, Catalogue>& all, const Access& a) {
  std::ostringstream o;
  o << "# Commands\n\n"
    << "Every command is called as \"plugin:<namespace>|<command>\" with one JSON object of named arguments (camelCase keys).\n"
    << "A `?` marks an optional argument. Sizes and positions are physical pixels unless a line says otherwise; binary data travels as base64 text.\n"
    << "\"allowed\" commands pass the access table from the application's own pages in every window, \"only in\" ones in the windows named; \"refused\" ones are catalogued but never reach their module from a page.\n"
    << "Generated by permgen from native/config/permissions/*.json and native/config/access.json; edit those, not this file.\n"
    << "Resource ids (`rid`) name native objects (images, menus, tray icons, open files, HTTP requests); `plugin:resources|close` releases one.\n";
  for (const auto& [key, c] : all) {
    o << "\n## " << key << "\n\n" << c.about << "\n";
    if (c.commands.empty()) continue;
    o << "\n| command | access | arguments | result | what it does |\n|---|---|---|---|---|\n";
    for (std::size_t i = 0; i < c.commands.size(); ++i) {
      std::string k = "plugin:" + key + "|" + c.commands[i];
      bool allowed = std::count(a.allowed.begin(), a.allowed.end(), k) && !std::count(a.denied.begin(), a.denied.end(), k);
      std::string access = allowed ? "allowed" : "refused";
      if (auto w = a.windows_of.find(k); allowed && w != a.windows_of.end()) {
        access = "only in";
        for (std::size_t n = 0; n < w->second.size(); ++n) access += (n ? ", \"" : " \"") + w->second[n] + "\"";
      }
      o << "| `" << c.commands[i] << "` | " << access << " | " << cell(c.docs[i].args)
        << " | " << cell(c.docs[i].result) << " | " << cell(c.docs[i].does) << " |\n";
    }
  }
  return o.str();
}


// ---- signatures as TypeScript ---------------------------------------------------
//
// The catalogues write types in a small notation close to TypeScript's:
// string, number, boolean, null, object, any; "literal" texts; T[]; [T] (a
// list of T); [a: T, b: U] (a pair or more); {key: T, opt?: T}; unions with
// |; a note in parentheses after a type ("string (base64)"); a trailing ?
// on an argument makes it optional. Named types come from a catalogue's
// "types". Every field carries a type, so the page's wrappers are checked
// against what native code answers.

class TypeText {
 public:
  TypeText(std::string text, const std::set<std::string>& names, std::string where)
      : s_(std::move(text)), names_(names), where_(std::move(where)) {}

  // The whole text as a TypeScript type; `optional` is set by a trailing ?.
  std::string translate(bool* optional) {
    std::string out = union_type();
    skip();
    if (optional) *optional = false;
    if (optional && peek('?')) {
      ++i_;
      *optional = true;
      skip();
    }
    if (i_ != s_.size()) bad("unexpected text");
    return out;
  }

 private:
  [[noreturn]] void bad(const std::string& why) {
    fail(where_ + ": " + why + " at " + std::to_string(i_) + " of type \"" + s_ + "\"");
  }
  void skip() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  bool peek(char ch) {
    skip();
    return i_ < s_.size() && s_[i_] == ch;
  }
  void expect(char ch) {
    if (!peek(ch)) bad(std::string("expected '") + ch + "'");
    ++i_;
  }
  std::string ident() {
    skip();
    std::size_t start = i_;
    while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
    if (start == i_) bad("expected a name");
    return s_.substr(start, i_ - start);
  }
  std::string union_type() {
    std::string out = postfix();
    while (peek('|')) {
      ++i_;
      out += " | " + postfix();
    }
    return out;
  }
  std::string postfix() {
    std::string out = primary();
    for (;;) {
      skip();
      if (s_.compare(i_, 2, "[]") == 0) {
        i_ += 2;
        out = "Array<" + out + ">";
      } else if (peek('(')) {  // a note for the reader
        i_ = s_.find(')', i_);
        if (i_ == std::string::npos) bad("unclosed note");
        ++i_;
      } else {
        return out;
      }
    }
  }
  std::string primary() {
    skip();
    if (peek('"')) {
      std::size_t end = s_.find('"', i_ + 1);
      if (end == std::string::npos) bad("unclosed text");
      std::string out = s_.substr(i_, end + 1 - i_);
      i_ = end + 1;
      return out;
    }
    if (peek('{')) {
      ++i_;
      std::string out = "{ ";
      if (!peek('}')) {
        do {
          std::string key = ident();
          bool opt = peek('?');
          if (opt) ++i_;
          if (!peek(':')) bad("field " + key + " has no type");
          ++i_;
          out += key + (opt ? "?: " : ": ") + union_type() + "; ";
        } while (peek(',') && ++i_);
      }
      expect('}');
      return out + "}";
    }
    if (peek('[')) {
      ++i_;
      std::vector<std::string> items;
      bool labelled = false;
      do {
        std::size_t mark = i_;
        std::string label;
        skip();
        if (i_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[i_]))) {
          label = ident();
          if (peek(':')) {
            ++i_;
            labelled = true;
          } else {
            label.clear();
            i_ = mark;
          }
        }
        items.push_back((label.empty() ? "" : label + ": ") + union_type());
      } while (peek(',') && ++i_);
      expect(']');
      if (items.size() == 1 && !labelled) return "Array<" + items[0] + ">";
      std::string out = "[";
      for (std::size_t k = 0; k < items.size(); ++k) out += (k ? ", " : "") + items[k];
      return out + "]";
    }
    std::string name = ident();
    if (name == "string" || name == "number" || name == "boolean" || name == "null") return name;
    if (name == "object") return "Record<string, unknown>";
    if (name == "any") return "unknown";
    if (names_.count(name)) return name;
    bad("unknown type " + name);
  }

  std::string s_;
  const std::set<std::string>& names_;
  std::string where_;
  std::size_t i_ = 0;
};

std::string ts_text(const std::string& s) {
  std::string out = "'";
  for (char ch : s) out += ch == '\'' || ch == '\\' ? std::string("\\") + ch : std::string(1, ch);
  return out + "'";
}

// Every command's arguments and answer, for the page's `invoke` and the
// wrappers in web/platform.
std::string emit_typescript(const std::map<std::string, Catalogue>& all) {
  std::set<std::string> names;
  for (const auto& [key, c] : all)
    for (const auto& [name, form] : c.types) {
      require(!names.count(name), key + ": type " + name + " is defined twice");
      names.insert(name);
    }
  std::ostringstream o;
  o << "// Generated by permgen from native/config/permissions. Do not edit.\n"
    << "// Each command's arguments and answer, as its catalogue declares them.\n"
    << "\n";
  for (const auto& [key, c] : all)
    for (const auto& [name, form] : c.types)
      o << "export type " << name << " = " << TypeText(form, names, key + " type " + name).translate(nullptr)
        << ";\n";
  o << "\nexport interface Commands {\n";
  for (const auto& [key, c] : all)
    for (std::size_t i = 0; i < c.commands.size(); ++i) {
      const Signature& sig = c.signatures[i];
      std::string where = key + " " + c.commands[i];
      o << "  " << ts_text("plugin:" + key + "|" + c.commands[i]) << ": {\n    args: {";
      for (const auto& [arg, type] : sig.args) {
        bool optional = false;
        std::string ts = TypeText(type, names, where + " " + arg).translate(&optional);
        // Native code reads an absent optional argument and a null one alike.
        o << " " << arg << (optional ? "?: " + ts + " | null" : ": " + ts) << ";";
      }
      bool never_optional = false;
      std::string result = TypeText(sig.result, names, where + " result").translate(&never_optional);
      require(!never_optional, where + ": a result cannot be optional");
      // The page ignores a bare null answer; `void` lets a wrapper say so.
      o << (sig.args.empty() ? "" : " ") << "};\n    result: " << (result == "null" ? "void" : result)
        << ";\n  };\n";
    }
  o << "}\n";
  return o.str();
}

void write_if_changed(const fs::path& path, const std::string& content) {
  std::ifstream in(path, std::ios::binary);
  std::string old((std::istreambuf_iterator<char>(in)), {});
  if (old == content) return;
  std::ofstream out(path, std::ios::binary);
  out << content;
  require(static_cast<bool>(out), "cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 7) {
    std::cerr << "usage: permgen <permissions dir> <access.json> <catalogues.cpp> <access.cpp> [commands.md "
                 "[commands.gen.ts]]\n";
    return 2;
  }
  try {
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(argv[1]))
      if (f.path().extension() == ".json") files.push_back(f.path());
    std::sort(files.begin(), files.end());

    std::map<std::string, Catalogue> all;
    for (const auto& f : files) {
      Catalogue c = read_catalogue(f);
      require(!all.count(c.key), "namespace defined twice: " + c.key);
      all[c.key] = std::move(c);
    }
    check_members(all);

    for (const auto& [key, c] : all)
      if (is_own(key)) check_own(c);

    Access access = read_access(argv[2], all);
    for (const auto& [key, c] : all) {
      if (!is_own(key)) continue;
      std::set<std::string> granted, commands(c.commands.begin(), c.commands.end());
      for (const auto& k : access.allowed)
        if (split_key(k).ns == key) granted.insert(split_key(k).command);
      require(granted == commands, key + ": allowed keys must be exactly the catalogue's commands");
    }

    write_if_changed(argv[3], emit_catalogues(all));
    write_if_changed(argv[4], emit_access(access));
    std::string typescript = emit_typescript(all);  // refuses a type it cannot read
    if (argc >= 6) write_if_changed(argv[5], emit_docs(all, access));
    if (argc == 7) write_if_changed(argv[6], typescript);
  } catch (const Failure& f) {
    std::cerr << "permgen: " << f.text << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "permgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
