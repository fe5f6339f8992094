#pragma once
// "global-shortcut": system-wide shortcuts. Each press and release of a
// registered shortcut emits "global-shortcut" {shortcut, id, state:
// "Pressed"|"Released"} to the window that registered it.
// "suspend" gives every combination back to the system while a window's
// shortcut field records keys, "resume" takes them again; the calling
// window's loss of focus resumes too.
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

// Resumes the shortcuts when the window that suspended them loses the focus.
shell::WindowEventHandler global_shortcut_window_events();

}  // namespace shell::modules
