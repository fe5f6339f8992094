#include "app/plugins.h"

#include <tervox/version.h>

#include <fstream>

#include "app/shell_setup.h"
#include "config/access.h"
#include "config/window_table.h"
#include "shell/core/app.h"
#include "shell/core/app_dirs.h"
#include "shell/core/log.h"
#include "shell/modules/single_instance/single_instance.h"

#include "plugins/window/window_plugin.h"
#include "shell/modules/app_info/app_info_module.h"
#include "shell/modules/credentials/credentials_module.h"
#include "shell/modules/credentials/secret_store.h"
#include "shell/modules/fs/fs_module.h"
#include "shell/modules/fs_info/fs_info_module.h"
#include "shell/modules/http/http_module.h"
#include "shell/modules/log/log_module.h"
#include "shell/modules/os/os_module.h"
#include "shell/modules/path/path_module.h"
#include "shell/modules/process/process_module.h"
#include "shell/modules/resources/resource_table.h"
#include "shell/modules/resources/resources_module.h"
#include "shell/modules/shell_open/shell_module.h"
#include "shell/modules/sql/sql_module.h"
#include "plugins/clipboard/clipboard_plugin.h"
#include "plugins/ocr/ocr_plugin.h"
#include "plugins/locale/locale_plugin.h"
#include "plugins/paste/paste_plugin.h"
#include "plugins/autostart/autostart_plugin.h"
#include "shell/modules/autostart/autostart_module.h"
#include "shell/modules/dialog/dialog_module.h"
#include "shell/modules/drag/drag_module.h"
#include "shell/modules/global_shortcut/global_shortcut_module.h"
#include "shell/modules/image/image_module.h"
#include "shell/modules/macos_permissions/macos_permissions_module.h"
#include "shell/modules/menu/menu_module.h"
#include "shell/modules/tray/tray_module.h"
#include "shell/modules/webview/webview_module.h"
#include "shell/modules/window/window_module.h"

namespace tervox {

namespace {

// Native objects pages hold by id (open files, HTTP requests, images, menus, tray icons).
std::shared_ptr<shell::modules::ResourceTable> resource_table() {
  static auto table = std::make_shared<shell::modules::ResourceTable>();
  return table;
}

// The logging plugin: its commands, and a set-up step that opens the three targets.
const shell::NativeEvent kLogEvent{"log://log"};

shell::Plugin logging_plugin() {
  shell::Plugin p = shell::modules::log_module();
  p.setup = [](shell::App& app) -> std::string {
    auto file = shell::app_dirs(identity().identifier).logs / (package_information().name + ".log");
    shell::App* a = &app;
    // A log folder that cannot be made sends the log to standard error; it never ends the program.
    shell::start_native_log(file, [a](shell::LogLevel level, const std::string&, const std::string& message) {
      a->emit(kLogEvent, shell::Json{{"level", static_cast<int>(level)}, {"message", message}});
    });
    return std::string();
  };
  return p;
}

// The folder the settings file names for the program's data, the history's
// among it; none while the file is missing or says nothing usable.
std::optional<std::filesystem::path> settings_save_folder(const std::filesystem::path& data) {
  std::ifstream in(data / ".store.json");
  if (!in) return std::nullopt;
  const shell::Json settings = shell::Json::parse(in, nullptr, false);
  const shell::Json::json_pointer where("/globalStore/env/saveDataDir");
  if (settings.is_discarded() || !settings.contains(where) || !settings.at(where).is_string()) return std::nullopt;
  std::filesystem::path folder(settings.at(where).get<std::string>());
  if (!folder.is_absolute()) return std::nullopt;
  return folder;
}

}  // namespace

std::vector<shell::Plugin> own_and_shell_plugins(std::shared_ptr<shell::modules::DesktopLauncher> launcher) {
  std::vector<shell::Plugin> list;
  namespace m = shell::modules;
  const auto dirs = shell::app_dirs(identity().identifier);
  list.push_back(m::shell_module({shell::executable_dir(), launcher}));
  list.push_back(shell::single_instance_plugin(identity().identifier, on_second_instance));
  list.push_back(m::autostart_module(identity().identifier, package_information().name, {AUTO_LAUNCH_ARG}));
  list.push_back(m::sql_module(dirs.data, [data = dirs.data] { return settings_save_folder(data); }));
  list.push_back(logging_plugin());
  list.push_back(m::global_shortcut_module());
  list.push_back(m::os_module());
  list.push_back(m::dialog_module());
  list.push_back(m::fs_module(resource_table()));
  list.push_back(m::process_module());
  list.push_back(m::drag_module());
  list.push_back(m::macos_permissions_module());
  // File information works on the same paths as the file system, in its scope.
  list.push_back(m::fs_info_module(config::global_scope(config::access_table(), "fs"), launcher));
  // The program's own plugins. Kept as the product defines them: each is
  // named "mor-" and a word, and pages call them by those names.
  list.push_back(window_plugin());
  // Beside the history in the data folder; in the cache folder when that cannot be written.
  list.push_back(clipboard_plugin({dirs.data, dirs.cache}));
  list.push_back(ocr_plugin());
  list.push_back(locale_plugin());
  list.push_back(paste_plugin());
  list.push_back(autostart_plugin());
  list.push_back(m::http_module(resource_table()));
  return list;
}

std::vector<shell::Plugin> builtin_modules() {
  namespace m = shell::modules;
  const auto info = package_information();
  std::vector<shell::Plugin> list;
  list.push_back(m::app_info_module({info.name, info.version(), kVersion}));
  list.push_back(m::path_module({shell::app_dirs(identity().identifier), shell::executable_dir()}));
  list.push_back(m::resources_module(resource_table()));
  list.push_back(m::credentials_module(m::secret_service_store(identity().identifier, info.name)));
  list.push_back(m::window_module());
  list.push_back(m::webview_module());
  list.push_back(m::image_module(resource_table()));
  list.push_back(m::menu_module(resource_table()));
  list.push_back(m::tray_module(resource_table()));
  return list;
}

std::vector<shell::WindowEventHandler> window_event_handlers() {
  return {shell::modules::window_event_handler(), shell::modules::global_shortcut_window_events()};
}

}  // namespace tervox
