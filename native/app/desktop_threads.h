#pragma once
// The desktop connection's one process-wide set-up, behind the platform seam.

namespace tervox {

// Makes the window system's client library safe for the threads that plugins
// open their own connections on. main calls it before anything else
// touches the desktop.
void prepare_desktop_threads();

}  // namespace tervox
