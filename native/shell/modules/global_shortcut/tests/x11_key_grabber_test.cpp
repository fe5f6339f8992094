#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "key_grabber.h"
#include "shortcut_text.h"
#include "x11_keys.h"

using namespace shell::modules;

namespace {

Shortcut shortcut(const char* text) { return std::get<Shortcut>(parse_shortcut(text)); }

XErrorHandler current_handler() {
  XErrorHandler h = XSetErrorHandler(nullptr);
  XSetErrorHandler(h);
  return h;
}

TEST(X11KeyGrabber, AKeyAnotherProgramHoldsIsRefusedAndGrabsLeaveTheErrorHandlerAlone) {
  Display* other = XOpenDisplay(nullptr);
  if (!other) GTEST_SKIP() << "no X display";
  std::string error;
  auto grabber = make_platform_key_grabber([](const Shortcut&, bool) {}, error);
  ASSERT_TRUE(grabber) << error;

  Shortcut taken = shortcut("Control+Alt+F9");
  KeyCode code = XKeysymToKeycode(other, x_keysym(taken.key));
  ASSERT_NE(code, 0);
  XGrabKey(other, code, ControlMask | Mod1Mask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
  XSync(other, False);

  XErrorHandler before = current_handler();
  EXPECT_EQ(grabber->grab(taken), "\"Control+Alt+F9\" is already taken by another program");
  EXPECT_EQ(current_handler(), before);
  EXPECT_EQ(grabber->grab(shortcut("Control+Alt+F10")), "");
  EXPECT_EQ(current_handler(), before);
  // The refusal did not linger into the next grab.
  grabber->release(shortcut("Control+Alt+F10"));
  EXPECT_EQ(grabber->grab(shortcut("Control+Alt+F10")), "");

  // Once the other program lets go, the key is ours to take.
  XUngrabKey(other, code, ControlMask | Mod1Mask, DefaultRootWindow(other));
  XSync(other, False);
  EXPECT_EQ(grabber->grab(taken), "");
  grabber.reset();
  XCloseDisplay(other);
}

}  // namespace
