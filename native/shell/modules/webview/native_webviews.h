#pragma once
// The toolkit side of the windows' webviews. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "shell/core/window.h"

namespace shell::modules {

class NativeWebviews {
 public:
  virtual ~NativeWebviews() = default;
  virtual bool has_webview(const Window& w) = 0;
  // Physical pixels; the position is the webview's top-left in its window.
  virtual Point position(const Window& w) = 0;
  virtual Size size(const Window& w) = 0;
  // Opens the developer tools, or closes them when open. Empty on success, else the error text.
  virtual std::string toggle_devtools(const Window& w) = 0;
};

// The webviews of this platform (linux/: WebKitGTK).
std::shared_ptr<NativeWebviews> platform_webviews();

}  // namespace shell::modules
