#pragma once
// The catalogues and the access table as the generator reads them, and the
// rules it holds them to before it writes anything.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace permgen {

// Keeps the files' key order, so the docs list arguments as written.
using json = nlohmann::ordered_json;

struct Entry {
  std::string id, description;
  std::vector<std::string> allow, deny;
  std::optional<std::vector<json>> scope_allow, scope_deny;
};
struct Group {
  std::string id, description;
  std::vector<std::string> members;
};
// A command's signature in the notation (notation.h): arguments in the
// file's order, each with its type text, and its answer's type.
struct Command {
  std::string name, does, result;
  std::vector<std::pair<std::string, std::string>> args;
};
// An event the channel carries: who sends it (native code or pages), and
// its payload's type in the notation.
struct Event {
  std::string name, does, payload;
  bool native = false;
};
struct Catalogue {
  std::string key;
  std::string about;
  std::vector<Command> commands;  // in the file's order
  std::vector<Event> events;      // in the file's order
  std::map<std::string, std::string> types;  // named types the signatures use
  Group default_group;
  std::map<std::string, Entry> entries;
  std::map<std::string, Group> groups;
  std::optional<json> schema;

  bool has_command(const std::string& name) const;
};
using Catalogues = std::map<std::string, Catalogue>;

struct Access {
  std::vector<std::string> windows, webviews;
  std::vector<std::string> allowed, denied;
  std::map<std::string, std::uint64_t> scope_of;  // command key -> scope id
  std::map<std::string, std::vector<std::string>> windows_of;  // command key -> the only windows it answers
  std::map<std::uint64_t, std::pair<std::vector<json>, std::vector<json>>> scopes;
  std::map<std::string, std::pair<std::vector<json>, std::vector<json>>> globals;
};

// Every *.json file of `dir`, read and held to the rules across catalogues.
Catalogues read_catalogues(const std::filesystem::path& dir);
Access read_access(const std::filesystem::path& file, const Catalogues& all);

// The named types of all catalogues; a name is defined once.
std::set<std::string> type_names(const Catalogues& all);

std::string command_key(const std::string& ns, const std::string& command);

}  // namespace permgen
