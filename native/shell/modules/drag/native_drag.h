#pragma once
// The toolkit side of a file drag. Main thread only.
#include <memory>
#include <string>
#include <vector>

namespace shell {
class App;
}

namespace shell::modules {

class NativeDrag {
 public:
  virtual ~NativeDrag() = default;
  // Starts dragging `uris` (file:// URIs) out of window `window` under the
  // held mouse button, showing the image file `icon` (the default when it
  // cannot be read). Empty on success, else the error text.
  virtual std::string start(App& app, const std::string& window, const std::vector<std::string>& uris,
                            const std::string& icon) = 0;
};

// The drags of this platform (linux/: GTK).
std::shared_ptr<NativeDrag> platform_drag();

}  // namespace shell::modules
