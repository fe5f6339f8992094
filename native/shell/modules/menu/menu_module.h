#pragma once
// "menu": native menus. Menus and items are resources (MenuNode) in the
// shared table; choosing an item emits "menu-event" with its id to the
// window that created the item.
#include <memory>

#include "menu_model.h"
#include "native_menus.h"
#include "resource_table.h"
#include "shell/core/plugin.h"

namespace shell::modules {

shell::Plugin menu_module(std::shared_ptr<ResourceTable> table,
                          std::shared_ptr<NativeMenus> native = platform_menus());

// The menu or submenu under `rid`, for the tray; nullptr when there is none.
std::shared_ptr<MenuNode> find_menu(ResourceTable& table, std::uint64_t rid);

}  // namespace shell::modules
