#pragma once
// Toolkit menus built from the model. Main thread only.
#include <memory>

#include "menu_model.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkWindow GdkWindow;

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

// How long a popup waits for another program's hold on the pointer to end.
inline constexpr int kPopupRetryMs = 25;
inline constexpr int kPopupTries = 40;

// Pops `menu` up at (x, y) of `over`, its top-left corner there, or its
// top-right with `anchor_east`.
// GTK shows nothing, and says nothing, when another program holds the
// pointer (a window manager mid-click, a drag): then it is tried again every
// kPopupRetryMs, kPopupTries times, while `over` is shown. A menu that never
// opens is deactivated, as a closed one is, and so is one still waiting
// when the next popup comes.
void popup_at_rect(GtkWidget* menu, GdkWindow* over, int x, int y, bool anchor_east);

}  // namespace shell::modules
