#pragma once
// The toolkit side of a tray icon. Every call is made on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "image_resource.h"
#include "menu_model.h"
#include "shell/core/window.h"

namespace shell {
class App;
}

namespace shell::modules {

struct TrayClick {
  std::string button;  // "Left", "Right" or "Middle"
  std::string type;    // "Click" or "DoubleClick"
  Point position;      // physical pixels on the desktop
};

// Answers a click with the menu to open at the pointer, or nullptr.
using TrayClickHandler = std::function<std::shared_ptr<MenuNode>(const TrayClick&)>;

class NativeTrayIcon {
 public:
  // Takes the icon off the tray.
  virtual ~NativeTrayIcon() = default;
  // nullptr shows the default icon.
  virtual void set_image(const std::shared_ptr<ImageResource>& image) = 0;
  virtual void set_tooltip(const std::optional<std::string>& text) = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual void set_visible(bool visible) = 0;
};

using TrayIconFactory =
    std::function<std::unique_ptr<NativeTrayIcon>(App& app, const std::string& id, TrayClickHandler on_click)>;

// An icon in this platform's tray (linux/: an XEmbed status icon).
std::unique_ptr<NativeTrayIcon> make_platform_tray_icon(App& app, const std::string& id, TrayClickHandler on_click);

}  // namespace shell::modules
