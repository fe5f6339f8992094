// A CLIPBOARD owner for tests: offers several targets at once from files,
// or (--hang) takes the selection and never answers a request. On SIGUSR1 it
// sets the selection again from the same window, offering the pairs after
// --then instead, as a program does that copies twice; with
// --then-after-targets it does so once it has answered the first TARGETS
// and every request that came with it.
// --primary owns PRIMARY instead; --log FILE appends the name of each
// target asked for, one a line, so a test can tell what was transferred.
//   clipboard_test_owner [--hang] [--then-after-targets] [--primary] [--log FILE]
//                        TARGET=FILE... [--then TARGET=FILE...]
// Prints "ready" once it owns the selection; exits when it loses it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>

#include <cerrno>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

volatile sig_atomic_t g_switch = 0;

int main(int argc, char** argv) {
  bool hang = false;
  bool then_after_targets = false;
  bool switch_when_idle = false;
  std::vector<std::pair<std::string, std::string>> offers, later;  // target, bytes
  bool after_then = false;
  bool primary = false;
  std::string log_path;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--hang") {
      hang = true;
      continue;
    }
    if (arg == "--then-after-targets") {
      then_after_targets = true;
      continue;
    }
    if (arg == "--primary") {
      primary = true;
      continue;
    }
    if (arg == "--log" && i + 1 < argc) {
      log_path = argv[++i];
      continue;
    }
    if (arg == "--then") {
      after_then = true;
      continue;
    }
    auto eq = arg.find('=');
    if (eq == std::string::npos) {
      std::fprintf(stderr, "bad argument %s\n", argv[i]);
      return 2;
    }
    std::ifstream in(arg.substr(eq + 1), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    (after_then ? later : offers).emplace_back(arg.substr(0, eq), ss.str());
  }
  struct sigaction sa {};
  sa.sa_handler = [](int) { g_switch = 1; };
  sigaction(SIGUSR1, &sa, nullptr);  // no SA_RESTART: the wait below wakes up
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return 3;
  Window win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  Atom clipboard = primary ? XA_PRIMARY : XInternAtom(dpy, "CLIPBOARD", False);
  Atom targets = XInternAtom(dpy, "TARGETS", False);
  std::vector<Atom> atoms;
  for (auto& o : offers) atoms.push_back(XInternAtom(dpy, o.first.c_str(), False));
  XSetSelectionOwner(dpy, clipboard, win, CurrentTime);
  if (XGetSelectionOwner(dpy, clipboard) != win) return 4;
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    if (g_switch) {
      g_switch = 0;
      offers = later;
      atoms.clear();
      for (auto& o : offers) atoms.push_back(XInternAtom(dpy, o.first.c_str(), False));
      XSetSelectionOwner(dpy, clipboard, win, CurrentTime);
      XFlush(dpy);
    }
    if (XPending(dpy) == 0 && switch_when_idle) {
      // Requests sent with the TARGETS one are in once the server answered a round trip.
      XSync(dpy, False);
      if (XPending(dpy) == 0) {
        switch_when_idle = false;
        g_switch = 1;
        continue;
      }
    }
    if (XPending(dpy) == 0) {
      pollfd pfd{ConnectionNumber(dpy), POLLIN, 0};
      if (::poll(&pfd, 1, -1) < 0 && errno != EINTR) break;
      continue;
    }
    XEvent ev;
    XNextEvent(dpy, &ev);
    if (ev.type == SelectionClear) break;
    if (ev.type != SelectionRequest || hang) continue;
    const XSelectionRequestEvent& req = ev.xselectionrequest;
    if (!log_path.empty()) {
      char* name = XGetAtomName(dpy, req.target);
      std::ofstream(log_path, std::ios::app) << (name ? name : "?") << "\n";
      if (name) XFree(name);
    }
    Atom property = req.property == None ? req.target : req.property;
    bool ok = false;
    if (req.target == targets) {
      std::vector<long> list{static_cast<long>(targets)};
      for (Atom a : atoms) list.push_back(static_cast<long>(a));
      XChangeProperty(dpy, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
      ok = true;
    } else {
      for (size_t k = 0; k < atoms.size(); ++k) {
        if (atoms[k] != req.target) continue;
        XChangeProperty(dpy, req.requestor, property, atoms[k], 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offers[k].second.data()),
                        static_cast<int>(offers[k].second.size()));
        ok = true;
      }
    }
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = req.requestor;
    reply.xselection.selection = req.selection;
    reply.xselection.target = req.target;
    reply.xselection.property = ok ? property : None;
    reply.xselection.time = req.time;
    XSendEvent(dpy, req.requestor, False, NoEventMask, &reply);
    XFlush(dpy);
    if (then_after_targets && req.target == targets) {
      then_after_targets = false;
      switch_when_idle = true;
    }
  }
  XCloseDisplay(dpy);
  return 0;
}
