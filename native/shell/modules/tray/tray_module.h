#pragma once
// "tray": the tray icon (XEmbed status icon). Clicks emit "tray-icon-event"
// {id, type: "Click"|"DoubleClick", button: "Left"|"Right"|"Middle",
// position: {x, y}} to the window that created the icon; a right click (and
// a left one when asked) opens the icon's menu.
#include <memory>

#include "native_tray.h"
#include "resource_table.h"
#include "shell/core/plugin.h"

namespace shell::modules {

shell::Plugin tray_module(std::shared_ptr<ResourceTable> table, TrayIconFactory make_icon = make_platform_tray_icon);

}  // namespace shell::modules
