#pragma once
// Toolkit menus built from the model. Main thread only.
#include <memory>

#include "menu_model.h"

typedef struct _GtkWidget GtkWidget;

namespace shell {
class App;
}

namespace shell::modules {

// A new GtkMenu for `menu` (a menu or submenu); choosing an item emits
// "menu-event" with the item's id to the item's window.
GtkWidget* build_gtk_menu(App& app, const std::shared_ptr<MenuNode>& menu);
// The same items as a menu bar.
GtkWidget* build_gtk_menu_bar(App& app, const std::shared_ptr<MenuNode>& menu);
// Shows `menu` and lets it go when it closes.
void dispose_after_close(GtkWidget* menu);

}  // namespace shell::modules
