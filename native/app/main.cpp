#include <X11/Xlib.h>

#include "app/run.h"

int main() {
  // Plugins talk to X on their own threads and connections.
  XInitThreads();
  return tervox::run();
}
