#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "config/access.h"
#include "config/permissions.h"

namespace config {
namespace {

const PermissionCatalogues& catalogues() {
  static const PermissionCatalogues c = permission_catalogues();
  return c;
}

std::vector<std::string> keys_of(const auto& map) {
  std::vector<std::string> out;
  for (const auto& [k, v] : map) out.push_back(k);
  return out;
}

// The form every catalogue keeps; what each holds is checked against the
// command tables (CommandTables in the app's tests), not counted here.
TEST(PermissionCatalogues, EveryNamespaceHasItsShape) {
  std::vector<std::string> with_schema;
  for (const auto& [ns, c] : catalogues()) {
    SCOPED_TRACE(ns);
    ASSERT_TRUE(c.default_group);
    EXPECT_EQ(c.default_group->identifier, "default");
    EXPECT_FALSE(c.named_groups.count("default"));
    for (const auto& [id, e] : c.entries) {
      EXPECT_EQ(e.identifier, id);
      EXPECT_TRUE(e.description);
      EXPECT_FALSE(e.platforms);
      EXPECT_FALSE(e.version);
    }
    for (const auto& cmd : catalogued_commands(c)) {
      std::string hy = cmd;
      std::replace(hy.begin(), hy.end(), '_', '-');
      EXPECT_TRUE(c.entries.count("allow-" + hy) && c.entries.count("deny-" + hy)) << cmd;
    }
    if (c.global_scope_schema) with_schema.push_back(ns);
  }
  EXPECT_EQ(with_schema, (std::vector<std::string>{"fs", "http", "shell"}));
}

TEST(PermissionCatalogues, LookupIsExactAndCaseSensitive) {
  auto it = catalogues().find("mor-clipboard");
  ASSERT_NE(it, catalogues().end());
  EXPECT_TRUE(it->second.entries.count("allow-read-text"));
  EXPECT_TRUE(it->second.named_groups.empty());
  EXPECT_FALSE(it->second.global_scope_schema);
  EXPECT_FALSE(catalogues().count("Mor-clipboard"));
  EXPECT_FALSE(catalogues().count("mor-clipboard "));
}

TEST(PermissionCatalogues, OwnCataloguesKeepEntryAndGroupOrder) {
  const auto& window = catalogues().at("mor-window");
  EXPECT_EQ(keys_of(window.entries),
            (std::vector<std::string>{"allow-hide-window", "allow-show-taskbar-icon", "allow-show-window",
                                      "deny-hide-window", "deny-show-taskbar-icon", "deny-show-window"}));
  EXPECT_EQ(window.default_group->members,
            (std::vector<std::string>{"allow-show-window", "allow-hide-window", "allow-show-taskbar-icon"}));
  EXPECT_EQ(window.default_group->description, "Default permissions for the plugin");

  const auto& paste = catalogues().at("mor-paste");
  EXPECT_EQ(paste.default_group->members, (std::vector<std::string>{"allow-paste", "allow-copy"}));
  EXPECT_EQ(paste.entries.begin()->first, "allow-copy");

  std::vector<std::string> own;
  for (const auto& k : keys_of(catalogues()))
    if (k.starts_with("mor-")) own.push_back(k);
  EXPECT_EQ(own, (std::vector<std::string>{"mor-autostart", "mor-clipboard", "mor-locale", "mor-ocr",
                                           "mor-paste", "mor-window"}));
}

TEST(PermissionCatalogues, EntriesAreFormedFromTheCommandName) {
  const auto& entries = catalogues().at("mor-window").entries;
  const auto& allow = entries.at("allow-show-taskbar-icon");
  EXPECT_EQ(*allow.description, "Enables the show_taskbar_icon command without any pre-configured scope.");
  EXPECT_EQ(allow.allowed_commands, std::vector<std::string>{"show_taskbar_icon"});
  EXPECT_TRUE(allow.denied_commands.empty());
  EXPECT_FALSE(entries.count("allow-show_taskbar_icon"));

  const auto& deny = catalogues().at("mor-clipboard").entries.at("deny-read-text");
  EXPECT_EQ(*deny.description, "Denies the read_text command without any pre-configured scope.");
  EXPECT_TRUE(deny.allowed_commands.empty());
  EXPECT_EQ(deny.denied_commands, std::vector<std::string>{"read_text"});
  EXPECT_FALSE(deny.scope_allow);
  EXPECT_FALSE(deny.scope_deny);
}

TEST(PermissionCatalogues, CoreGroupNamesTheNineModuleDefaults) {
  const auto& core = catalogues().at("core");
  EXPECT_EQ(core.default_group->members,
            (std::vector<std::string>{"app:default", "event:default", "image:default", "menu:default",
                                      "path:default", "resources:default", "tray:default",
                                      "webview:default", "window:default"}));
}

TEST(PermissionCatalogues, InsertingUnderAPresentKeyReplaces) {
  PermissionCatalogue c = catalogues().at("mor-paste");
  const std::size_t before = c.entries.size();
  PermissionEntry replacement{"allow-copy", std::string("other"), {"copy"}, {}};
  auto old = put(c.entries, "allow-copy", replacement);
  ASSERT_TRUE(old);
  EXPECT_EQ(*old->description, "Enables the copy command without any pre-configured scope.");
  EXPECT_EQ(*c.entries.at("allow-copy").description, "other");
  EXPECT_EQ(c.entries.size(), before);
  EXPECT_FALSE(put(c.entries, "allow-new", replacement));
}

TEST(PermissionCatalogues, EveryTableKeyIsCatalogued) {
  AccessTable table = access_table();
  auto catalogued = [](const std::string& key, bool deny) {
    auto bar = key.find('|');
    std::string ns = key.substr(7, bar - 7), cmd = key.substr(bar + 1);
    auto it = catalogues().find(ns);
    if (!key.starts_with("plugin:") || it == catalogues().end()) return false;
    for (const auto& [id, e] : it->second.entries) {
      const auto& list = deny ? e.denied_commands : e.allowed_commands;
      if (std::find(list.begin(), list.end(), cmd) != list.end()) return true;
    }
    return false;
  };
  for (const auto& [key, g] : table.allowed_commands) EXPECT_TRUE(catalogued(key, false)) << key;
  for (const auto& [key, g] : table.denied_commands) EXPECT_TRUE(catalogued(key, true)) << key;
}

}  // namespace
}  // namespace config
