#pragma once
// "tray": the tray icon (XEmbed status icon). Clicks emit "tray-icon-event"
// {id, type: "Click"|"DoubleClick", button: "Left"|"Right"|"Middle",
// position: {x, y}} to the window that created the icon; a right click (and
// a left one when asked) opens the icon's menu.
#include <memory>

#include "resource_table.h"
#include "shell/core/plugin.h"

namespace shell::modules {

shell::Plugin tray_module(std::shared_ptr<ResourceTable> table);

}  // namespace shell::modules
