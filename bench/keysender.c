// Presses one key combination through XTest each time a line arrives on
// standard input, and answers each line with the wall clock (ms) at which the
// key went to the X server. Started once by the bench, so no press carries a
// process start, as a user's key on the keyboard carries none.
// Usage: keysender alt+v   (modifiers: ctrl, shift, alt, super; then one key name)
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

static double wall_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static KeySym modifier(const char* name) {
  if (!strcmp(name, "ctrl")) return XK_Control_L;
  if (!strcmp(name, "shift")) return XK_Shift_L;
  if (!strcmp(name, "alt")) return XK_Alt_L;
  if (!strcmp(name, "super")) return XK_Super_L;
  return NoSymbol;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: keysender COMBINATION (e.g. alt+v)\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "keysender: no X display\n");
    return 1;
  }
  KeyCode codes[8];
  int n = 0;
  char combo[256];
  snprintf(combo, sizeof combo, "%s", argv[1]);
  for (char* part = strtok(combo, "+"); part && n < 8; part = strtok(NULL, "+")) {
    KeySym sym = modifier(part);
    if (sym == NoSymbol) sym = XStringToKeysym(part);
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (!code) {
      fprintf(stderr, "keysender: no key for \"%s\"\n", part);
      return 1;
    }
    codes[n++] = code;
  }
  // The connection's set-up is done before the first press is asked for.
  XSync(d, False);
  printf("ready\n");
  fflush(stdout);
  char line[64];
  while (fgets(line, sizeof line, stdin)) {
    double sent = wall_ms();
    for (int i = 0; i < n; ++i) XTestFakeKeyEvent(d, codes[i], True, CurrentTime);
    for (int i = n - 1; i >= 0; --i) XTestFakeKeyEvent(d, codes[i], False, CurrentTime);
    XSync(d, False);
    printf("%.3f\n", sent);
    fflush(stdout);
  }
  XCloseDisplay(d);
  return 0;
}
