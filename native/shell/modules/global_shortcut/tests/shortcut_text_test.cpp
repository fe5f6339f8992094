#include "shortcut_text.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace shell::modules;

TEST(ShortcutText, ParsesTheFormsThePagesStore) {
  struct Case {
    const char* text;
    unsigned mods;
    unsigned keysym;
    const char* canonical;
  } cases[] = {
      {"Alt+V", kAlt, XK_v, "Alt+V"},
      {"Command+Shift+1", kSuper | kShift, XK_1, "Shift+Command+1"},
      {"Control+Shift+V", kControl | kShift, XK_v, "Control+Shift+V"},
      {"Shift+Control+V", kControl | kShift, XK_v, "Control+Shift+V"},
      {"V+Alt", kAlt, XK_v, "Alt+V"},  // main key first, as the editor may record it
      {"F5", 0, XK_F5, "F5"},
      {"Alt+F12", kAlt, XK_F12, "Alt+F12"},
      {"alt+x", kAlt, XK_x, "Alt+X"},
      {"Ctrl+Super+Space", kControl | kSuper, XK_space, "Control+Command+Space"},
      {"Alt+-", kAlt, XK_minus, "Alt+-"},
      {"Alt+=", kAlt, XK_equal, "Alt+="},
      {"Alt+Escape", kAlt, XK_Escape, "Alt+Escape"},
      {"Control+BracketLeft", kControl, XK_bracketleft, "Control+BracketLeft"},
      {"Alt+Enter", kAlt, XK_Return, "Alt+Enter"},
      {"Alt+ArrowUp", kAlt, XK_Up, "Alt+ArrowUp"},
      {"Alt+Backquote", kAlt, XK_grave, "Alt+Backquote"},
      {"Alt+KeyQ", kAlt, XK_q, "Alt+Q"},
      {"Alt+Digit3", kAlt, XK_3, "Alt+3"},
  };
  for (const auto& c : cases) {
    auto r = parse_shortcut(c.text);
    ASSERT_TRUE(std::holds_alternative<Shortcut>(r)) << c.text << ": " << std::get<std::string>(r);
    const auto& s = std::get<Shortcut>(r);
    EXPECT_EQ(s.modifiers, c.mods) << c.text;
    EXPECT_EQ(s.keysym, c.keysym) << c.text;
    EXPECT_EQ(s.canonical, c.canonical) << c.text;
  }
}

TEST(ShortcutText, RefusesWhatCannotBeGrabbed) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"", "empty"},
      {"Alt", "no main key, only modifiers"},
      {"Control+Shift", "no main key, only modifiers"},
      {"Alt+Foo", "unknown key \"Foo\""},
      {"Alt+V+X", "more than one main key"},
      {"Alt++", "empty key name"},
      {"Alt+", "empty key name"},
      {"Alt+F13", "unknown key \"F13\""},
  };
  for (const auto& c : cases) {
    auto r = parse_shortcut(c.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.text;
    EXPECT_EQ(std::get<std::string>(r), std::string("invalid shortcut \"") + c.text + "\": " + c.reason);
  }
}
