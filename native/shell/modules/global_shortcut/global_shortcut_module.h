#pragma once
// "global-shortcut": system-wide shortcuts. Each press and release of a
// registered shortcut emits "global-shortcut" {shortcut, id, state:
// "Pressed"|"Released"} to the window that registered it.
#include <functional>
#include <memory>

#include "key_grabber.h"
#include "shell/core/plugin.h"

namespace shell::modules {

using KeyGrabberFactory = std::function<std::unique_ptr<KeyGrabber>(KeyGrabber::Handler, std::string& error)>;

// The grabber is made on the main thread at the first registration; the
// default is the platform's.
shell::Plugin global_shortcut_module(KeyGrabberFactory make_grabber = make_platform_key_grabber);

// The test program: each event also carries "stamps" {"pressed": wall-clock
// ms when the press was read}, so a bench can tell where a toggle's time goes.
void enable_shortcut_stamps();

}  // namespace shell::modules
