#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <glib-unix.h>
#include <glib.h>

#include <map>
#include <vector>

#include "key_grabber.h"
#include "x11_keys.h"
#include "shell/linux/x11_errors.h"

namespace shell::modules {

namespace {

// A grab that another client holds fails asynchronously; the errors of our
// connection since the last sync tell.
bool grab_refused(Display* d) {
  XSync(d, False);
  bool refused = false;
  for (unsigned char code : shell::x11::take_errors(d)) refused = refused || code == BadAccess || code == BadValue;
  return refused;
}

unsigned x_modifiers(unsigned m) {
  unsigned x = 0;
  if (m & kShift) x |= ShiftMask;
  if (m & kControl) x |= ControlMask;
  if (m & kAlt) x |= Mod1Mask;
  if (m & kSuper) x |= Mod4Mask;
  return x;
}

class X11KeyGrabber final : public KeyGrabber {
 public:
  X11KeyGrabber(Display* d, Handler h) : display_(d), on_key_(std::move(h)) {
    shell::x11::watch(display_);
    root_ = DefaultRootWindow(display_);
    Bool supported = False;
    // Held keys then repeat presses only, without a release in between.
    XkbSetDetectableAutoRepeat(display_, True, &supported);
    num_lock_ = find_num_lock();
    XSelectInput(display_, root_, KeyPressMask | KeyReleaseMask);
    watch_ = g_unix_fd_add(ConnectionNumber(display_), G_IO_IN, on_readable, this);
  }
  ~X11KeyGrabber() override {
    if (watch_) g_source_remove(watch_);
    XCloseDisplay(display_);
    shell::x11::unwatch(display_);
  }

  std::string grab(const Shortcut& s) override {
    KeyCode code = XKeysymToKeycode(display_, x_keysym(s.key));
    if (!code) return "\"" + s.canonical + "\": the key is not on this keyboard";
    unsigned mods = x_modifiers(s.modifiers);
    grab_refused(display_);  // earlier errors are not this grab's
    for (unsigned v : variants()) XGrabKey(display_, code, mods | v, root_, False, GrabModeAsync, GrabModeAsync);
    bool failed = grab_refused(display_);
    if (failed) {
      // Ungrabbing touches only our own grabs; the other program keeps its one.
      for (unsigned v : variants()) XUngrabKey(display_, code, mods | v, root_);
      grab_refused(display_);
    }
    drain();
    if (failed) return "\"" + s.canonical + "\" is already taken by another program";
    grabs_[{code, mods}] = s;
    return {};
  }

  void release(const Shortcut& s) override {
    KeyCode code = XKeysymToKeycode(display_, x_keysym(s.key));
    unsigned mods = x_modifiers(s.modifiers);
    if (!grabs_.erase({code, mods})) return;
    for (unsigned v : variants()) XUngrabKey(display_, code, mods | v, root_);
    XSync(display_, False);
    for (auto it = down_.begin(); it != down_.end();)
      it = it->second == s ? down_.erase(it) : std::next(it);
  }

 private:
  std::vector<unsigned> variants() const {
    std::vector<unsigned> v = {0, LockMask};
    if (num_lock_) {
      v.push_back(num_lock_);
      v.push_back(num_lock_ | LockMask);
    }
    return v;
  }

  unsigned find_num_lock() {
    unsigned mask = 0;
    KeyCode nl = XKeysymToKeycode(display_, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display_);
    if (!map) return 0;
    for (int m = 0; m < 8; ++m)
      for (int k = 0; k < map->max_keypermod; ++k)
        if (nl && map->modifiermap[m * map->max_keypermod + k] == nl) mask = 1u << m;
    XFreeModifiermap(map);
    return mask;
  }

  static gboolean on_readable(gint, GIOCondition, gpointer self) {
    static_cast<X11KeyGrabber*>(self)->drain();
    return G_SOURCE_CONTINUE;
  }

  void drain() {
    while (XPending(display_)) {
      XEvent ev;
      XNextEvent(display_, &ev);
      if (ev.type != KeyPress && ev.type != KeyRelease) continue;
      unsigned code = ev.xkey.keycode;
      if (ev.type == KeyPress) {
        unsigned mods = ev.xkey.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
        auto it = grabs_.find({code, mods});
        if (it == grabs_.end() || down_.count(code)) continue;  // unknown, or a key repeat
        down_[code] = it->second;
        Shortcut s = it->second;
        on_key_(s, true);
      } else {
        // The modifiers may already be up; the key that went down decides.
        auto it = down_.find(code);
        if (it == down_.end()) continue;
        Shortcut s = it->second;
        down_.erase(it);
        on_key_(s, false);
      }
    }
  }

  Display* display_;
  Window root_;
  Handler on_key_;
  unsigned num_lock_ = 0;
  guint watch_ = 0;
  std::map<std::pair<unsigned, unsigned>, Shortcut> grabs_;
  std::map<unsigned, Shortcut> down_;
};

}  // namespace

std::unique_ptr<KeyGrabber> make_platform_key_grabber(KeyGrabber::Handler on_key, std::string& error) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    error = "global shortcuts need an X display";
    return nullptr;
  }
  return std::make_unique<X11KeyGrabber>(d, std::move(on_key));
}

}  // namespace shell::modules
