#include "accelerator.h"

#include <gtest/gtest.h>

#include <set>

using namespace shell::modules;

TEST(Accelerator, ReadsModifiersAndOneMainKey) {
  struct Case {
    const char* text;
    unsigned mods;
    const char* key;
    const char* canonical;
  } cases[] = {
      {"Alt+V", kAlt, "V", "Alt+V"},
      {"Command+Shift+1", kSuper | kShift, "1", "Shift+Command+1"},
      {"Control+Shift+V", kControl | kShift, "V", "Control+Shift+V"},
      {"Shift+Control+V", kControl | kShift, "V", "Control+Shift+V"},
      {"V+Alt", kAlt, "V", "Alt+V"},  // main key first, as the editor may record it
      {"F5", 0, "F5", "F5"},
      {"Alt+F12", kAlt, "F12", "Alt+F12"},
      {"Shift+Alt+F5", kShift | kAlt, "F5", "Alt+Shift+F5"},
      {"alt+x", kAlt, "X", "Alt+X"},
      {"SHIFT+aLt+f5", kShift | kAlt, "F5", "Alt+Shift+F5"},
      // Every spelling of a modifier.
      {"CmdOrCtrl+Q", kControl, "Q", "Control+Q"},
      {"CommandOrControl+Q", kControl, "Q", "Control+Q"},
      {"Ctrl+Super+Space", kControl | kSuper, "Space", "Control+Command+Space"},
      {"Option+Cmd+Meta+A", kAlt | kSuper, "A", "Alt+Command+A"},
      // Punctuation and named keys, by character and by key-code name.
      {"Alt+-", kAlt, "-", "Alt+-"},
      {"Alt+Minus", kAlt, "-", "Alt+-"},
      {"Alt+=", kAlt, "=", "Alt+="},
      {"Alt+Escape", kAlt, "Escape", "Alt+Escape"},
      {"Control+BracketLeft", kControl, "BracketLeft", "Control+BracketLeft"},
      {"Alt+Enter", kAlt, "Enter", "Alt+Enter"},
      {"Alt+ArrowUp", kAlt, "ArrowUp", "Alt+ArrowUp"},
      {"Alt+Backquote", kAlt, "Backquote", "Alt+Backquote"},
      {"Alt+KeyQ", kAlt, "Q", "Alt+Q"},
      {"Alt+Digit3", kAlt, "3", "Alt+3"},
      {"Ctrl+pagedown", kControl, "PageDown", "Control+PageDown"},
  };
  for (const auto& c : cases) {
    auto r = parse_accelerator(c.text);
    ASSERT_TRUE(std::holds_alternative<Accelerator>(r)) << c.text << ": " << std::get<std::string>(r);
    const auto& a = std::get<Accelerator>(r);
    EXPECT_EQ(a.modifiers, c.mods) << c.text;
    EXPECT_EQ(a.key, c.key) << c.text;
    EXPECT_EQ(a.canonical, c.canonical) << c.text;
  }
}

TEST(Accelerator, SaysWhyATextNamesNoCombination) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"", "empty"},
      {"Alt", "no main key, only modifiers"},
      {"Control+Shift", "no main key, only modifiers"},
      {"Alt+Foo", "unknown key \"Foo\""},
      {"Ctrl+Nope+Q", "unknown key \"Nope\""},
      {"Alt+V+X", "more than one main key"},
      {"Ctrl+A+B", "more than one main key"},
      {"Alt++", "empty key name"},
      {"Alt+", "empty key name"},
      {"+Alt", "empty key name"},
      {"Alt+F13", "unknown key \"F13\""},
      {"Alt+F0", "unknown key \"F0\""},
  };
  for (const auto& c : cases) {
    auto r = parse_accelerator(c.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.text;
    EXPECT_EQ(std::get<std::string>(r), c.reason) << c.text;
  }
}

TEST(Accelerator, EveryKnownKeyReadsBackAsItself) {
  std::set<std::string> seen;
  for (const auto& key : accelerator_keys()) {
    EXPECT_TRUE(seen.insert(key).second) << key << " is listed twice";
    auto r = parse_accelerator("Alt+" + key);
    ASSERT_TRUE(std::holds_alternative<Accelerator>(r)) << key;
    EXPECT_EQ(std::get<Accelerator>(r).key, key);
  }
}
