#pragma once
// "global-shortcut": system-wide shortcuts. Each press and release of a
// registered shortcut emits "global-shortcut" {shortcut, id, state:
// "Pressed"|"Released"} to the window that registered it; several windows
// may register one combination, the first of them hears it, and it stays
// taken until the last of them unregisters it.
// "suspend", from the focused window only, gives every combination back to
// the system while that window's shortcut field records keys; the window's
// "resume", its loss of focus, its hiding or its page's end ends its hold,
// and the keys are taken again once no window holds one.
#include <functional>
#include <memory>
#include <string>

#include "key_grabber.h"
#include "shell/core/builder.h"
#include "shell/core/plugin.h"

namespace shell::modules {

using KeyGrabberFactory = std::function<std::unique_ptr<KeyGrabber>(KeyGrabber::Handler, std::string& error)>;

// The grabber is made on the main thread at the first registration; the
// default is the platform's.
shell::Plugin global_shortcut_module(KeyGrabberFactory make_grabber = make_platform_key_grabber);

// Ends a window's suspension when it loses the focus or is hidden.
shell::WindowEventHandler global_shortcut_window_events();

}  // namespace shell::modules
