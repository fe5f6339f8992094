#include "plugins/paste/linux/x11_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <glib-unix.h>
#include <glib.h>
#include <unistd.h>

#include <atomic>

#include "plugins/clipboard/linux/x11_reader.h"
#include "shell/linux/x11_errors.h"

namespace paste::x11 {

namespace {

class Connection {
 public:
  // A remembered window may have closed by the time we ask about it: errors
  // of this connection are counted, never fatal.
  Connection() {
    display_ = XOpenDisplay(nullptr);
    if (display_) shell::x11::watch(display_);
  }
  ~Connection() {
    if (!display_) return;
    shell::x11::unwatch(display_);
    XCloseDisplay(display_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Display* get() const { return display_; }

 private:
  Display* display_ = nullptr;
};

KeySym keysym_of(Key key) {
  switch (key) {
    case Key::Shift: return XK_Shift_L;
    case Key::Insert: return XK_Insert;  // the navigation key, not KP_Insert
    case Key::Control: return XK_Control_L;
    case Key::C: return XK_c;
    case Key::V: return XK_v;
  }
  return NoSymbol;
}

constexpr int kFocusWaitMs = 1000;

// True when the input focus is `w` or a window inside it.
bool focus_within(Display* d, Window w) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  for (int depth = 0; focus != None && focus != PointerRoot && depth < 32; ++depth) {
    if (focus == w) return true;
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, focus, &root, &parent, &children, &count)) break;
    if (children) XFree(children);
    if (parent == root) break;
    focus = parent;
  }
  (void)shell::x11::take_errors(d);
  return false;
}

// The window of the focus or its nearest ancestor that names its program.
Window program_window(Display* d, Program& program) {
  Window w = None;
  int revert = 0;
  XGetInputFocus(d, &w, &revert);
  for (int depth = 0; w != None && w != PointerRoot && depth < 32; ++depth) {
    XClassHint hint{};
    if (XGetClassHint(d, w, &hint)) {
      if (hint.res_name) program.name = hint.res_name;
      if (hint.res_class) program.kind = hint.res_class;
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
      break;
    }
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) {
      w = None;
      break;
    }
    if (children) XFree(children);
    if (parent == root || parent == None) break;
    w = parent;
  }
  (void)shell::x11::take_errors(d);
  return w == PointerRoot ? None : w;
}

// Who made a window: its client's first id and, where the server knows it,
// its process.
struct Maker {
  XID client = 0;
  long pid = -1;
};

Maker maker_of(Display* d, Window w) {
  Maker m;
  XResClientIdSpec specs[2] = {{w, XRES_CLIENT_ID_XID_MASK}, {w, XRES_CLIENT_ID_PID_MASK}};
  long n = 0;
  XResClientIdValue* values = nullptr;
  if (XResQueryClientIds(d, 2, specs, &n, &values) == Success) {
    for (long i = 0; i < n; ++i) {
      if (XResGetClientIdType(&values[i]) == XRES_CLIENT_ID_XID) m.client = values[i].spec.client;
      if (XResGetClientIdType(&values[i]) == XRES_CLIENT_ID_PID) m.pid = XResGetClientPid(&values[i]);
    }
    XResClientIdsDestroy(n, values);
  }
  (void)shell::x11::take_errors(d);
  return m;
}

// A toolkit owns its selections by a hidden window of its own, so the owner
// counts as the program in front when the same connection or process made it.
bool same_program(Display* d, Window owner, Window front) {
  if (owner == front) return true;
  int event_base = 0, error_base = 0;
  if (!XResQueryExtension(d, &event_base, &error_base)) return false;
  const Maker a = maker_of(d, owner), b = maker_of(d, front);
  if (a.client != 0 && a.client == b.client) return true;
  return a.pid > 0 && a.pid == b.pid;
}

constexpr int kSelectionReplyMs = 1000;

// The PRIMARY selection, read by the clipboard's own reader: the same marks
// and the same transfers as the history's reads.
std::optional<Selection> read_primary(Display* d) {
  clipboard::x11::Atoms atoms;
  if (!atoms.intern(d)) return std::nullopt;
  atoms.clipboard = XA_PRIMARY;
  std::atomic<bool> lost{false};
  // No owner-change notices are asked for on this connection.
  clipboard::x11::SelectionReader reader(d, atoms, lost, -1, kSelectionReplyMs);
  int error = 0;
  auto targets = reader.targets(CurrentTime, error);
  std::optional<Selection> out;
  if (targets) {
    if (reader.marked_secret(*targets, CurrentTime)) {
      out = Selection{true, {}};
    } else if (auto text = reader.fetch(clipboard::ClipboardFormat::Text, &*targets, 0, CurrentTime); text.ok()) {
      out = Selection{false, std::move(text.bytes)};
    }
  }
  XDestroyWindow(d, reader.window());
  XSync(d, False);
  (void)shell::x11::take_errors(d);
  return out;
}

class Session : public InputSession {
 public:
  explicit Session(std::unique_ptr<Connection> c) : c_(std::move(c)) {}

  void activate(WindowId id) override {
    Display* d = c_->get();
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = static_cast<Window>(id);
    ev.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2;  // source: a pager, which window managers obey
    ev.xclient.data.l[1] = CurrentTime;
    ev.xclient.data.l[2] = 0;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XSync(d, False);
    (void)shell::x11::take_errors(d);
    // The window manager moves the focus in its own time; keys sent before
    // it has would land in the window that still holds it. A window that is
    // refused the focus gets the keys after the bound, as before.
    for (int waited = 0; waited < kFocusWaitMs && !focus_within(d, static_cast<Window>(id)); waited += 5) g_usleep(5000);
  }

  Program program_in_front() override {
    Program program;
    (void)program_window(c_->get(), program);
    return program;
  }

  std::optional<Selection> selection_in_front() override {
    Display* d = c_->get();
    Program program;
    Window front = program_window(d, program);
    Window owner = XGetSelectionOwner(d, XA_PRIMARY);
    if (front == None || owner == None || !same_program(d, owner, front)) return std::nullopt;
    return read_primary(d);
  }

  bool send(Key key, KeyDirection direction) override {
    Display* d = c_->get();
    KeyCode code = XKeysymToKeycode(d, keysym_of(key));
    if (code == 0) return false;
    bool ok = true;
    if (direction != KeyDirection::Release) ok = XTestFakeKeyEvent(d, code, True, CurrentTime) && ok;
    if (direction != KeyDirection::Press) ok = XTestFakeKeyEvent(d, code, False, CurrentTime) && ok;
    XSync(d, False);
    return shell::x11::take_errors(d).empty() && ok;
  }

 private:
  std::unique_ptr<Connection> c_;
};

// Reads what the hook reports about `w`; nothing when the window is gone.
std::optional<ForegroundWindow> describe(Display* d, Window w) {
  ForegroundWindow info;
  info.id = w;
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1 << 16, False, utf8, &type,
                         &format, &count, &after, &data) == Success && data && type == utf8 && format == 8) {
    info.title.assign(reinterpret_cast<char*>(data), count);
  } else {
    XTextProperty prop{};
    if (XGetWMName(d, w, &prop) && prop.value) {
      char** list = nullptr;
      int n = 0;
      if (Xutf8TextPropertyToTextList(d, &prop, &list, &n) >= Success && list && n > 0) info.title = list[0];
      if (list) XFreeStringList(list);
      XFree(prop.value);
    }
  }
  if (data) XFree(data);
  XSync(d, False);
  if (!shell::x11::take_errors(d).empty()) return std::nullopt;
  return info;
}

class Hook : public ForegroundHook {
 public:
  Hook(std::unique_ptr<Connection> c, std::function<void(const ForegroundWindow&)> changed)
      : c_(std::move(c)), changed_(std::move(changed)) {
    Display* d = c_->get();
    active_ = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    XSelectInput(d, DefaultRootWindow(d), PropertyChangeMask);
    XFlush(d);
    source_ = g_unix_fd_add(ConnectionNumber(d), G_IO_IN, &Hook::readable, this);
  }
  ~Hook() override {
    if (source_) g_source_remove(source_);
  }
  bool installed() const { return source_ != 0; }

 private:
  static gboolean readable(gint, GIOCondition condition, gpointer self) {
    auto* hook = static_cast<Hook*>(self);
    if (condition & (G_IO_HUP | G_IO_ERR)) {
      hook->source_ = 0;
      return G_SOURCE_REMOVE;
    }
    hook->drain();
    return G_SOURCE_CONTINUE;
  }

  // Property reads may queue events of their own, so read until none is left.
  void drain() {
    Display* d = c_->get();
    while (XPending(d) > 0) {
      XEvent ev;
      XNextEvent(d, &ev);
      if (ev.type != PropertyNotify || ev.xproperty.atom != active_) continue;
      Window w = active_window(d);
      if (w == None) continue;  // nothing active: keep what we have
      if (auto info = describe(d, w)) changed_(*info);
    }
  }

  Window active_window(Display* d) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    Window w = None;
    if (XGetWindowProperty(d, DefaultRootWindow(d), active_, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success && data && count == 1 && format == 32)
      w = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return w;
  }

  std::unique_ptr<Connection> c_;
  std::function<void(const ForegroundWindow&)> changed_;
  Atom active_ = None;
  guint source_ = 0;
};

}  // namespace

std::unique_ptr<InputSession> open_session(std::string& error) {
  auto c = std::make_unique<Connection>();
  if (!c->get()) {
    error = "cannot open the X display for key input";
    return nullptr;
  }
  int event_base, error_base, major, minor;
  if (!XTestQueryExtension(c->get(), &event_base, &error_base, &major, &minor)) {
    error = "the X server cannot synthesise keys (no XTEST extension)";
    return nullptr;
  }
  return std::make_unique<Session>(std::move(c));
}

std::unique_ptr<ForegroundHook> install_foreground_hook(std::function<void(const ForegroundWindow&)> changed,
                                                        std::string& error) {
  auto c = std::make_unique<Connection>();
  if (!c->get()) {
    error = "cannot open the X display";
    return nullptr;
  }
  auto hook = std::make_unique<Hook>(std::move(c), std::move(changed));
  if (!hook->installed()) {
    error = "cannot watch the X connection";
    return nullptr;
  }
  return hook;
}

}  // namespace paste::x11
