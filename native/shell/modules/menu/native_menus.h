#pragma once
// The toolkit side of menus: it shows what the model holds, building its
// own menu each time. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "menu_model.h"
#include "shell/core/outcome.h"
#include "shell/core/window.h"

namespace shell {
class App;
}

namespace shell::modules {

struct PopupPlace {
  std::optional<Point> at;  // logical pixels from the window's top-left; the pointer when absent
  // The page's language direction, which the toolkit does not know; the toolkit's own when absent.
  std::optional<bool> right_to_left;
};

class NativeMenus {
 public:
  virtual ~NativeMenus() = default;
  // Choosing an item emits "menu-event" with the item's id to the item's window.
  virtual Outcome popup(App& app, const std::shared_ptr<MenuNode>& menu, const std::string& window,
                        const PopupPlace& place) = 0;
  // A menu bar above the window's page, in place of an earlier one.
  virtual Outcome set_window_menu(App& app, const std::shared_ptr<MenuNode>& menu, const std::string& window) = 0;
};

// The menus of this platform (linux/: GTK).
std::shared_ptr<NativeMenus> platform_menus();

}  // namespace shell::modules
