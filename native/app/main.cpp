#include "app/desktop_threads.h"
#include "app/run.h"

int main() {
  // Plugins talk to X on their own threads and connections.
  tervox::prepare_desktop_threads();
  return tervox::run();
}
