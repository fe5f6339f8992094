#pragma once
// What the shell needs to know to run the application: identity, the
// window table, the embedded front end and the command admission rule.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/json.h"
#include "shell/core/plugin.h"
#include "shell/core/window.h"

namespace shell {

struct AssetTable;
struct WindowIcon;

struct WindowDefinition {
  std::string label;
  std::string route;  // "index.html/#/preference"
  std::string title;
  double width = 800, height = 600;
  std::optional<Size> min_size;
  bool center = false;
  bool visible = true;
  bool decorations = true;
  bool always_on_top = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool focus = true;
  bool transparent = false;
  bool shadow = true;
  bool drag_drop = true;  // the shell turns file drops into its own events
  // A page process of its own, so that no other window's page can hold it up;
  // the other windows share one.
  bool own_page_process = false;
};

struct Identity {
  std::string product_name;
  std::string executable;
  std::string version;
  std::string identifier;
};

struct PackageInformation {
  std::string name;
  int major = 0, minor = 0, patch = 0;
  std::string authors;
  std::string description;
  std::string package_name;
  std::string version() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  }
};

// The local files the asset protocol serves to pages: glob patterns with
// the file-system module's rules.
struct AssetScope {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
  // A name's leading "." is matched only by a literal "." in a pattern.
  bool require_literal_leading_dot = false;
};

struct Admission {
  bool admitted = false;
  std::string error;
  CallScopes scopes;
};

// Decides one call: key "plugin:<ns>|<cmd>", the <ns> the dispatcher read
// from it (empty when the key has none), window, webview, origin.
using AdmitFn = std::function<Admission(std::string_view key, std::string_view plugin, std::string_view window,
                                        std::string_view webview, const CallOrigin& origin)>;

struct ShellContext {
  Identity identity;
  std::vector<WindowDefinition> windows;
  const AssetTable* assets = nullptr;
  const WindowIcon* default_icon = nullptr;
  AdmitFn admit;
  AssetScope asset_scope;
  // Configuration entries by plugin or module name (App::plugin_config).
  Json plugin_config = Json::object();
};

}  // namespace shell
