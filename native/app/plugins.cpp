#include "app/plugins.h"

#include "app/shell_setup.h"
#include "config/window_table.h"
#include "shell/core/app.h"
#include "shell/core/app_dirs.h"
#include "shell/core/log.h"
#include "shell/modules/single_instance/single_instance.h"

#ifdef TERVOX_HAVE_PLUGIN_WINDOW
#include "plugins/window/window_plugin.h"
#endif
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
#ifdef TERVOX_HAVE_PLUGIN_CLIPBOARD
#include "plugins/clipboard/clipboard_plugin.h"
#endif
#ifdef TERVOX_HAVE_PLUGIN_OCR
#include "plugins/ocr/ocr_plugin.h"
#endif
#ifdef TERVOX_HAVE_PLUGIN_LOCALE
#include "plugins/locale/locale_plugin.h"
#endif
#ifdef TERVOX_HAVE_PLUGIN_PASTE
#include "plugins/paste/paste_plugin.h"
#endif
#ifdef TERVOX_HAVE_PLUGIN_AUTOSTART
#include "plugins/autostart/autostart_plugin.h"
#endif
#ifdef TERVOX_HAVE_MODULE_WINDOW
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
#endif

namespace tervox {

namespace {

shell::Plugin placeholder(const char* id) {
  shell::Plugin p;
  p.id = id;
  return p;
}

// Native objects pages hold by id (open files, HTTP requests, images, menus, tray icons).
std::shared_ptr<shell::modules::ResourceTable> resource_table() {
  static auto table = std::make_shared<shell::modules::ResourceTable>();
  return table;
}

// The logging plugin: its commands, and a set-up step that opens the three targets.
shell::Plugin logging_plugin() {
  shell::Plugin p = shell::modules::log_module();
  p.setup = [](shell::App& app) -> std::string {
    auto file = shell::app_dirs(identity().identifier).logs / (package_information().name + ".log");
    shell::App* a = &app;
    return shell::start_native_log(file, [a](shell::LogLevel level, const std::string&, const std::string& message) {
      a->emit("log://log", shell::Json{{"level", static_cast<int>(level)}, {"message", message}});
    });
  };
  return p;
}

}  // namespace

std::vector<shell::Plugin> own_and_shell_plugins() {
  std::vector<shell::Plugin> list;
  namespace m = shell::modules;
  const auto dirs = shell::app_dirs(identity().identifier);
  list.push_back(m::shell_module({shell::executable_dir()}));
  list.push_back(shell::single_instance_plugin(identity().identifier, on_second_instance));
#ifdef TERVOX_HAVE_MODULE_WINDOW
  list.push_back(m::autostart_module(identity().identifier, package_information().name, {"--auto-launch"}));
#else
  list.push_back(placeholder("autostart"));
#endif
  list.push_back(m::sql_module(dirs.data));
  list.push_back(logging_plugin());
#ifdef TERVOX_HAVE_MODULE_WINDOW
  list.push_back(m::global_shortcut_module());
#else
  list.push_back(placeholder("global-shortcut"));
#endif
  list.push_back(m::os_module());
#ifdef TERVOX_HAVE_MODULE_WINDOW
  list.push_back(m::dialog_module());
#else
  list.push_back(placeholder("dialog"));
#endif
  list.push_back(m::fs_module(resource_table()));
  list.push_back(m::process_module());
#ifdef TERVOX_HAVE_MODULE_WINDOW
  list.push_back(m::drag_module());
#else
  list.push_back(placeholder("drag"));
#endif
#ifdef TERVOX_HAVE_MODULE_WINDOW
  list.push_back(m::macos_permissions_module());
#else
  list.push_back(placeholder("macos-permissions"));
#endif
  list.push_back(m::fs_info_module());
#ifdef TERVOX_HAVE_PLUGIN_WINDOW
  list.push_back(window_plugin());
#else
  list.push_back(placeholder("mor-window"));
#endif
#ifdef TERVOX_HAVE_PLUGIN_CLIPBOARD
  list.push_back(clipboard_plugin());
#else
  list.push_back(placeholder("mor-clipboard"));
#endif
#ifdef TERVOX_HAVE_PLUGIN_OCR
  list.push_back(ocr_plugin());
#else
  list.push_back(placeholder("mor-ocr"));
#endif
#ifdef TERVOX_HAVE_PLUGIN_LOCALE
  list.push_back(locale_plugin());
#else
  list.push_back(placeholder("mor-locale"));
#endif
#ifdef TERVOX_HAVE_PLUGIN_PASTE
  list.push_back(paste_plugin());
#else
  list.push_back(placeholder("mor-paste"));
#endif
#ifdef TERVOX_HAVE_PLUGIN_AUTOSTART
  list.push_back(autostart_plugin());
#else
  list.push_back(placeholder("mor-autostart"));
#endif
  list.push_back(m::http_module(resource_table()));
  return list;
}

std::vector<shell::Plugin> builtin_modules() {
  namespace m = shell::modules;
  const auto info = package_information();
  std::vector<shell::Plugin> list;
  list.push_back(m::app_info_module({info.name, info.version(), "0.1.0"}));
  list.push_back(m::path_module({shell::app_dirs(identity().identifier), shell::executable_dir()}));
  list.push_back(m::resources_module(resource_table()));
  list.push_back(m::credentials_module(m::secret_service_store(identity().identifier, info.name)));
#ifdef TERVOX_HAVE_MODULE_WINDOW
  list.push_back(m::window_module());
  list.push_back(m::webview_module());
  list.push_back(m::image_module(resource_table()));
  list.push_back(m::menu_module(resource_table()));
  list.push_back(m::tray_module(resource_table()));
#endif
  return list;
}

std::vector<shell::WindowEventHandler> window_event_handlers() {
#ifdef TERVOX_HAVE_MODULE_WINDOW
  return {shell::modules::window_event_handler()};
#else
  return {};
#endif
}

}  // namespace tervox
