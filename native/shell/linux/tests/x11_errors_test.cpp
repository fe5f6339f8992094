#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include "shell/linux/x11_errors.h"

namespace {

int g_earlier_handler_calls = 0;
int earlier_handler(Display*, XErrorEvent*) {
  ++g_earlier_handler_calls;
  return 0;
}

// A request that fails with BadWindow on any server.
void touch_missing_window(Display* d) {
  XWindowAttributes attrs;
  XGetWindowAttributes(d, 0x7ffffff0, &attrs);
  XSync(d, False);
}

// One test: the handler is installed once per process, on the first watch.
TEST(X11Errors, WatchedConnectionsRecordTheirOwnErrorsAndOthersReachTheEarlierHandler) {
  Display* toolkit = XOpenDisplay(nullptr);
  if (!toolkit) GTEST_SKIP() << "no X display";
  XSetErrorHandler(earlier_handler);
  Display* a = XOpenDisplay(nullptr);
  Display* b = XOpenDisplay(nullptr);
  ASSERT_TRUE(a && b);
  shell::x11::WatchedDisplay watch_a(a);
  shell::x11::WatchedDisplay watch_b(b);

  touch_missing_window(a);
  touch_missing_window(a);
  EXPECT_EQ(shell::x11::take_errors(a), (std::vector<unsigned char>{BadWindow, BadWindow}));
  EXPECT_TRUE(shell::x11::take_errors(a).empty());
  EXPECT_TRUE(shell::x11::take_errors(b).empty());
  EXPECT_EQ(g_earlier_handler_calls, 0);

  // The toolkit's connection is not ours to judge.
  touch_missing_window(toolkit);
  EXPECT_EQ(g_earlier_handler_calls, 1);
  EXPECT_TRUE(shell::x11::take_errors(toolkit).empty());

  // A connection that is no longer watched is handed on too.
  shell::x11::unwatch(b);
  touch_missing_window(b);
  EXPECT_EQ(g_earlier_handler_calls, 2);

  // Watching again starts from nothing.
  touch_missing_window(a);
  shell::x11::watch(a);
  EXPECT_TRUE(shell::x11::take_errors(a).empty());
  XCloseDisplay(b);
  XCloseDisplay(a);
  XCloseDisplay(toolkit);
}

}  // namespace
