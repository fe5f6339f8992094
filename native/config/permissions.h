#pragma once
// The permission catalogues of every command namespace. Nothing reads them
// while the program runs (the access table alone admits calls, and no
// command is registered outside a plugin), so they are the source of the
// command reference docs/commands.md and of the tests that check the table
// against them.
//
// Kept as the product defines it: the access table admits commands that no
// page calls, among them mor-autostart's is_autostart, deep-link's
// get_current, menu's create_default and its two macOS menu commands,
// webview's developer-tools toggle, and file-information's compress,
// decompress and transfer. They stay catalogued and admitted.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/core/json.h"

namespace config {

// null, boolean, number, string, list, or map with keys in byte order.
using ScopeValue = shell::Json;

struct PermissionGroup {
  std::string identifier;
  std::string description;
  // Bare identifiers name entries or groups of the same namespace;
  // "namespace:identifier" names one of another namespace. Kept as given.
  std::vector<std::string> members;
};

struct PermissionEntry {
  std::string identifier;
  std::optional<std::string> description;
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  std::optional<std::vector<ScopeValue>> scope_allow;
  std::optional<std::vector<ScopeValue>> scope_deny;
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint64_t> version;
};

// std::map over std::string orders keys byte by byte (as unsigned bytes),
// shorter prefix first, which is the order the catalogues promise.
struct PermissionCatalogue {
  std::optional<PermissionGroup> default_group;
  std::map<std::string, PermissionEntry> entries;
  std::map<std::string, PermissionGroup> named_groups;
  std::optional<ScopeValue> global_scope_schema;
};

using PermissionCatalogues = std::map<std::string, PermissionCatalogue>;

// Inserts under `key`, replacing; answers the value stored there before.
template <class V, class Less>
std::optional<V> put(std::map<std::string, V, Less>& map, std::string key, V value) {
  auto [it, inserted] = map.try_emplace(std::move(key), std::move(value));
  if (inserted) return std::nullopt;
  std::optional<V> old = std::move(it->second);
  it->second = std::move(value);
  return old;
}

// The command names that the entries of a catalogue allow or deny, sorted.
std::vector<std::string> catalogued_commands(const PermissionCatalogue& catalogue);

// Builds the catalogues, one per file of native/config/permissions.
PermissionCatalogues permission_catalogues();

// A command as its catalogue declares it: its arguments in order and its
// answer, each with its type in the catalogue's notation ("string?",
// "{x: number}|null" …) as the generator read it: the one kind of value a
// row reads for it ("string", "number", "boolean", "string[]", "array",
// "object"; "any" when any value goes, "mixed" for a union of several
// kinds), and whether the key may be left out or null.
struct CatalogueArg {
  std::string key;
  std::string type;
  std::string kind;
  bool may_be_absent = false;
  bool may_be_null = false;
};
struct CatalogueCommand {
  std::vector<CatalogueArg> args;
  CatalogueArg result;  // with no key
};
// Every catalogued command, by key "plugin:<namespace>|<command>".
std::map<std::string, CatalogueCommand> catalogue_commands();

// An event as its catalogue declares it: whether native code sends it (or
// pages), and its payload's type in the notation.
struct CatalogueEvent {
  bool native = false;
  std::string payload;
};
// Every catalogued event, by name.
std::map<std::string, CatalogueEvent> catalogue_events();
// The names of the events the catalogues say native code sends.
std::set<std::string> native_event_names();

}  // namespace config
