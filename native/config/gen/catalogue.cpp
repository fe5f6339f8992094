#include "catalogue.h"

#include <algorithm>
#include <fstream>
#include <regex>

#include "failure.h"
#include "notation.h"

namespace fs = std::filesystem;

namespace permgen {

bool Catalogue::has_command(const std::string& name) const {
  return std::any_of(commands.begin(), commands.end(), [&](const Command& c) { return c.name == name; });
}

std::string command_key(const std::string& ns, const std::string& command) {
  return "plugin:" + ns + "|" + command;
}

namespace {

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

json parse_file(const fs::path& file) {
  std::ifstream in(file);
  try {
    return json::parse(in);
  } catch (const std::exception& e) {
    fail(file.string() + ": " + e.what());
  }
}

Command read_command(const json& cmd, const std::string& where) {
  static const std::regex snake("[a-z][a-z0-9_]*");
  Command c{text(cmd, "name", where), cmd.value("does", ""), cmd.value("result", "null"), {}};
  require(std::regex_match(c.name, snake), where + ": command name not snake_case: " + c.name);
  const json args = cmd.value("args", json::object());
  for (const auto& [arg, type] : args.items()) {
    require(type.is_string(), where + " " + c.name + ": argument type must be a text: " + arg);
    c.args.emplace_back(arg, type.get<std::string>());
  }
  return c;
}

Event read_event(const json& ev, const std::string& where) {
  Event e{text(ev, "name", where), ev.value("does", ""), ev.value("payload", "null"), false};
  const std::string from = text(ev, "from", where + " " + e.name);
  require(from == "native" || from == "pages", where + " " + e.name + ": \"from\" is \"native\" or \"pages\"");
  e.native = from == "native";
  return e;
}

Catalogue read_catalogue(const fs::path& file) {
  const json j = parse_file(file);
  std::string where = file.filename().string();
  Catalogue c;
  c.key = text(j, "namespace", where);
  c.about = j.value("about", "");
  require(c.key + ".json" == file.filename().string(), where + ": file name must be the namespace");

  require(j.contains("default") && j["default"].is_object(), where + ": missing default group");
  c.default_group = {"default", text(j["default"], "description", where),
                     strings(j["default"]["members"], where + " default")};

  for (const auto& cmd : j.value("commands", json::array())) {
    Command command = read_command(cmd, where);
    require(!c.has_command(command.name), where + ": command listed twice: " + command.name);
    const std::string& name = command.name;
    Entry allow{"allow-" + hyphenated(name),
                "Enables the " + name + " command without any pre-configured scope.", {name}, {}};
    Entry deny{"deny-" + hyphenated(name),
               "Denies the " + name + " command without any pre-configured scope.", {}, {name}};
    c.entries[allow.id] = allow;
    c.entries[deny.id] = deny;
    c.commands.push_back(std::move(command));
  }
  for (const auto& ev : j.value("events", json::array())) c.events.push_back(read_event(ev, where));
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
    for (const auto& list : {entry.allow, entry.deny})
      for (const auto& cmd : list) require(c.has_command(cmd), where + " " + entry.id + ": unknown command " + cmd);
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

void check_members(const Catalogues& all) {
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
  for (const auto& cmd : c.commands) expected.push_back("allow-" + hyphenated(cmd.name));
  require(c.default_group.members == expected, c.key + ": default group must list every allow entry in command order");
  require(c.entries.size() == 2 * c.commands.size() && c.groups.empty() && !c.schema,
          c.key + ": own catalogues hold one allow and one deny entry per command, nothing else");
}

// Every type text the catalogues hold must read; an event is listed once.
void check_types(const Catalogues& all) {
  const std::set<std::string> names = type_names(all);
  std::set<std::string> events;
  for (const auto& [key, c] : all) {
    for (const auto& [name, form] : c.types)
      require(read_type(form, names, key + " type " + name).kind() == "object",
              key + ": named type " + name + " must be an object");
    for (const Command& cmd : c.commands) {
      const std::string where = key + " " + cmd.name;
      for (const auto& [arg, type] : cmd.args) read_type(type, names, where + " " + arg, true);
      read_type(cmd.result, names, where + " result");
    }
    for (const Event& e : c.events) {
      require(events.insert(e.name).second, key + ": event listed twice: " + e.name);
      read_type(e.payload, names, key + " event " + e.name);
    }
  }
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

bool catalogued(const Catalogues& all, const Key& k, bool deny) {
  auto it = all.find(k.ns);
  if (it == all.end()) return false;
  for (const auto& [id, e] : it->second.entries) {
    const auto& list = deny ? e.deny : e.allow;
    if (std::count(list.begin(), list.end(), k.command)) return true;
  }
  return false;
}

}  // namespace

std::set<std::string> type_names(const Catalogues& all) {
  std::set<std::string> names;
  for (const auto& [key, c] : all)
    for (const auto& [name, form] : c.types) require(names.insert(name).second, key + ": type " + name + " is defined twice");
  return names;
}

Catalogues read_catalogues(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& f : fs::directory_iterator(dir))
    if (f.path().extension() == ".json") files.push_back(f.path());
  std::sort(files.begin(), files.end());
  Catalogues all;
  for (const auto& f : files) {
    Catalogue c = read_catalogue(f);
    require(!all.count(c.key), "namespace defined twice: " + c.key);
    all[c.key] = std::move(c);
  }
  check_members(all);
  check_types(all);
  for (const auto& [key, c] : all)
    if (is_own(key)) check_own(c);
  return all;
}

Access read_access(const fs::path& file, const Catalogues& all) {
  const json j = parse_file(file);
  Access a;
  const json& grant = j.at("grant");
  require(grant.value("origin", "") == "local", "access: only grants for the application's own pages are supported");
  a.windows = strings(grant.at("windows"), "access grant windows");
  a.webviews = strings(grant.at("webviews"), "access grant webviews");
  auto keys = [&](const json& by_ns, bool deny) {
    std::vector<std::string> out;
    for (const auto& [ns, cmds] : by_ns.items())
      for (const auto& cmd : strings(cmds, "access " + ns)) {
        std::string key = command_key(ns, cmd);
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
  // An own plugin's pages may call each of its commands and nothing else.
  for (const auto& [key, c] : all) {
    if (!is_own(key)) continue;
    std::set<std::string> granted, commands;
    for (const Command& cmd : c.commands) commands.insert(cmd.name);
    for (const auto& k : a.allowed)
      if (split_key(k).ns == key) granted.insert(split_key(k).command);
    require(granted == commands, key + ": allowed keys must be exactly the catalogue's commands");
  }
  for (const auto& key : a.allowed)
    if (a.windows_of.count(key))
      require(!a.scope_of.count(key), key + ": a command with windows of its own takes no scope");
  return a;
}

}  // namespace permgen
