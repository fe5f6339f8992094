#include "x11_keys.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <set>

#include "accelerator.h"

using namespace shell::modules;

TEST(X11Keys, KeysBecomeTheirKeysyms) {
  struct Case {
    const char* key;
    std::uint32_t keysym;
  } cases[] = {
      {"V", XK_v},          {"A", XK_a},           {"Z", XK_z},           {"0", XK_0},
      {"9", XK_9},          {"F1", XK_F1},         {"F12", XK_F12},       {"Space", XK_space},
      {"-", XK_minus},      {"=", XK_equal},       {"Escape", XK_Escape}, {"BracketLeft", XK_bracketleft},
      {"Enter", XK_Return}, {"ArrowUp", XK_Up},    {"Backquote", XK_grave}, {"Quote", XK_apostrophe},
      {"PageDown", XK_Page_Down}, {"F13", 0},      {"Nope", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(x_keysym(c.key), c.keysym) << c.key;
}

TEST(X11Keys, EveryKeyTheParserKnowsHasItsOwnKeysym) {
  std::set<std::uint32_t> seen;
  for (const auto& key : accelerator_keys()) {
    std::uint32_t k = x_keysym(key);
    EXPECT_NE(k, 0u) << key;
    EXPECT_TRUE(seen.insert(k).second) << key << " shares a keysym";
  }
}
