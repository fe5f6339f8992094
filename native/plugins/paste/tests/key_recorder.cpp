// A plain X11 window for the paste tests:
// "key_recorder TITLE [PID [CLASS [PRIMARY [HINT]]]]" maps a window titled
// TITLE (its _NET_WM_PID is PID, else its own; 0: none; its WM_CLASS is
// CLASS when given), prints "ready <id>" once it is mapped, then one line
// per key event: "down Shift_L", "up Insert" … With PRIMARY it owns the
// PRIMARY selection, as a toolkit does, through a hidden window of its own,
// and serves that text (and the password manager's hint HINT, when given).
// It ends when its standard input closes.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const char* title = argc > 1 ? argv[1] : "key recorder";
  long pid = argc > 2 && *argv[2] ? std::atol(argv[2]) : static_cast<long>(getpid());
  const char* wm_class = argc > 3 ? argv[3] : "";
  const char* primary = argc > 4 ? argv[4] : nullptr;
  const char* hint = argc > 5 ? argv[5] : nullptr;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 2;
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 100, 100, 320, 200, 0, 0, 0xffffff);
  XStoreName(d, w, title);
  XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(title), static_cast<int>(std::strlen(title)));
  if (pid > 0)
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(d, w, &hints);
  if (*wm_class) {
    XClassHint cls{const_cast<char*>(wm_class), const_cast<char*>(wm_class)};
    XSetClassHint(d, w, &cls);
  }
  Atom targets = XInternAtom(d, "TARGETS", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom hint_target = XInternAtom(d, "x-kde-passwordManagerHint", False);
  Window owner = None;
  if (primary) {
    owner = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
    XSetSelectionOwner(d, XA_PRIMARY, owner, CurrentTime);
  }
  XSelectInput(d, w, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
  XMapWindow(d, w);
  XFlush(d);

  pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {0, POLLIN, 0}};
  bool ready = false;  // a window manager may map it again when it is raised
  for (;;) {
    while (XPending(d)) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type == MapNotify && !ready) {
        ready = true;
        std::printf("ready %lu\n", static_cast<unsigned long>(w));
      } else if (ev.type == SelectionRequest && primary) {
        const XSelectionRequestEvent& rq = ev.xselectionrequest;
        XSelectionEvent answer{};
        answer.type = SelectionNotify;
        answer.requestor = rq.requestor;
        answer.selection = rq.selection;
        answer.target = rq.target;
        answer.time = rq.time;
        answer.property = rq.property;
        if (rq.target == targets) {
          Atom list[3] = {targets, utf8, hint_target};
          XChangeProperty(d, rq.requestor, rq.property, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(list), hint ? 3 : 2);
        } else if (rq.target == utf8 || (hint && rq.target == hint_target)) {
          const char* bytes = rq.target == utf8 ? primary : hint;
          XChangeProperty(d, rq.requestor, rq.property, rq.target, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(bytes), static_cast<int>(std::strlen(bytes)));
          if (rq.target == utf8) std::printf("primary read\n");
        } else {
          answer.property = None;
        }
        XSendEvent(d, rq.requestor, False, 0, reinterpret_cast<XEvent*>(&answer));
        XFlush(d);
      } else if (ev.type == KeyPress || ev.type == KeyRelease) {
        KeySym sym = XLookupKeysym(&ev.xkey, 0);
        const char* name = XKeysymToString(sym);
        std::printf("%s %s\n", ev.type == KeyPress ? "down" : "up", name ? name : "?");
      }
      std::fflush(stdout);
    }
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) {
      char buf[64];
      if (read(0, buf, sizeof buf) <= 0) break;
    }
  }
  XCloseDisplay(d);
  return 0;
}
