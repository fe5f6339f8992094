#pragma once
// System-wide key combinations taken for this program alone. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "shortcut_text.h"

namespace shell::modules {

class KeyGrabber {
 public:
  // `pressed` is false for the release. Called on the main thread.
  using Handler = std::function<void(const Shortcut&, bool pressed)>;
  virtual ~KeyGrabber() = default;
  // Empty on success; otherwise the reason, with nothing taken.
  virtual std::string grab(const Shortcut& s) = 0;
  virtual void release(const Shortcut& s) = 0;
};

// The grabber of this platform (linux/: grabs on the X root window through a
// connection of its own, watched from the main loop). nullptr and `error` set
// when there is no X display.
std::unique_ptr<KeyGrabber> make_platform_key_grabber(KeyGrabber::Handler on_key, std::string& error);

}  // namespace shell::modules
