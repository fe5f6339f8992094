// A popup on the real display while another X client holds the pointer, as a
// window manager does for a moment around a click.
// gtest before X11, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "menu_gtk.h"

#include <X11/Xlib.h>
#include <gtk/gtk.h>

namespace {

using shell::modules::kPopupRetryMs;
using shell::modules::kPopupTries;
using shell::modules::popup_at_rect;

bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  auto end = std::chrono::steady_clock::now() + bound;
  while (!done() && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE);
  return done();
}

// Another program's connection, holding the pointer until released.
struct OtherClient {
  Display* d = XOpenDisplay(nullptr);
  bool grab() {
    int r = XGrabPointer(d, DefaultRootWindow(d), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                         CurrentTime);
    XSync(d, False);
    return r == GrabSuccess;
  }
  void release() {
    XUngrabPointer(d, CurrentTime);
    XSync(d, False);
  }
  ~OtherClient() {
    if (d) XCloseDisplay(d);
  }
};

class PopupWhileHeld : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
    gtk_widget_show_all(window);
    ASSERT_TRUE(spin_until([&] { return gdk_window_is_viewable(gtk_widget_get_window(window)); }, std::chrono::seconds(5)));
    menu = gtk_menu_new();
    g_object_ref_sink(menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_menu_item_new_with_label("Copy"));
    gtk_widget_show_all(menu);
    g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkWidget*, gpointer flag) { *static_cast<bool*>(flag) = true; }),
                     &deactivated);
  }
  void TearDown() override {
    if (menu) {
      gtk_widget_destroy(menu);
      g_object_unref(menu);
    }
    if (window) gtk_widget_destroy(window);
    spin_until([] { return false; }, std::chrono::milliseconds(50));
  }
  void popup() { popup_at_rect(menu, gtk_widget_get_window(window), 10, 10, false); }
  bool shown() const { return gtk_widget_get_visible(menu); }

  GtkWidget* window = nullptr;
  GtkWidget* menu = nullptr;
  bool deactivated = false;
};

TEST_F(PopupWhileHeld, OpensAtOnceWhenThePointerIsFree) {
  popup();
  EXPECT_TRUE(shown());
}

TEST_F(PopupWhileHeld, OpensOnceAnotherProgramLetsThePointerGo) {
  OtherClient other;
  ASSERT_TRUE(other.grab());
  popup();
  EXPECT_FALSE(shown()) << "GTK opened a menu without the pointer";
  spin_until([] { return false; }, std::chrono::milliseconds(4 * kPopupRetryMs));
  EXPECT_FALSE(shown());
  other.release();
  EXPECT_TRUE(spin_until([&] { return shown(); }, std::chrono::seconds(2)));
  EXPECT_FALSE(deactivated);
}

TEST_F(PopupWhileHeld, GivesUpAndCountsAsClosedWhenThePointerStaysHeld) {
  OtherClient other;
  ASSERT_TRUE(other.grab());
  popup();
  EXPECT_TRUE(spin_until([&] { return deactivated; }, std::chrono::milliseconds(kPopupTries * kPopupRetryMs * 4)));
  EXPECT_FALSE(shown());
}

TEST_F(PopupWhileHeld, ALaterPopupTakesThePlaceOfOneStillWaiting) {
  GtkWidget* later = gtk_menu_new();
  g_object_ref_sink(later);
  gtk_menu_shell_append(GTK_MENU_SHELL(later), gtk_menu_item_new_with_label("Paste"));
  gtk_widget_show_all(later);
  OtherClient other;
  ASSERT_TRUE(other.grab());
  popup();
  popup_at_rect(later, gtk_widget_get_window(window), 20, 20, false);
  EXPECT_TRUE(deactivated) << "the earlier menu is let go at once";
  other.release();
  EXPECT_TRUE(spin_until([&] { return gtk_widget_get_visible(later); }, std::chrono::seconds(2)));
  spin_until([] { return false; }, std::chrono::milliseconds(4 * kPopupRetryMs));
  EXPECT_FALSE(shown()) << "the earlier menu opened over the later one";
  gtk_widget_destroy(later);
  g_object_unref(later);
}

}  // namespace
