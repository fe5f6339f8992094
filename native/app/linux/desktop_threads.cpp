#include "app/desktop_threads.h"

#include <X11/Xlib.h>

namespace tervox {

void prepare_desktop_threads() { XInitThreads(); }

}  // namespace tervox
