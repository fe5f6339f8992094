#include <gtest/gtest.h>

#include <set>

#include "fake_shell.h"
#include "global_shortcut_module.h"
#include "module_harness.h"

using namespace shell::modules;
using shell::Json;
using shell::testing::call;
using shell::testing::HarnessApp;

namespace {

// Stands in for the X server: some combinations belong to another program.
struct FakeKeys {
  std::set<std::string> taken_elsewhere;
  std::set<std::string> grabbed;
  KeyGrabber::Handler press;
};

class FakeGrabber : public KeyGrabber {
 public:
  explicit FakeGrabber(FakeKeys& k) : k_(k) {}
  std::string grab(const Shortcut& s) override {
    if (k_.taken_elsewhere.count(s.canonical)) return "\"" + s.canonical + "\" is already taken by another program";
    k_.grabbed.insert(s.canonical);
    return {};
  }
  void release(const Shortcut& s) override { k_.grabbed.erase(s.canonical); }

 private:
  FakeKeys& k_;
};

class GlobalShortcutTest : public ::testing::Test {
 protected:
  GlobalShortcutTest()
      : plugin(global_shortcut_module([this](KeyGrabber::Handler h, std::string&) {
          keys.press = std::move(h);
          return std::make_unique<FakeGrabber>(keys);
        })) {}
  FakeKeys keys;
  HarnessApp app;
  shell::Plugin plugin;
};

}  // namespace

TEST_F(GlobalShortcutTest, RegisterDeliversPressAndReleaseUntilUnregistered) {
  ASSERT_TRUE(call(plugin, app, "register", {{"shortcuts", {"Alt+X"}}}).ok);
  EXPECT_EQ(call(plugin, app, "is_registered", {{"shortcut", "alt+x"}}).value, true);
  auto s = std::get<Shortcut>(parse_shortcut("Alt+X"));
  keys.press(s, true);
  keys.press(s, false);
  ASSERT_EQ(app.emitted.size(), 2u);
  EXPECT_EQ(app.emitted[0].first, "global-shortcut");
  EXPECT_EQ(app.emitted[0].second["shortcut"], "Alt+X");
  EXPECT_EQ(app.emitted[0].second["state"], "Pressed");
  EXPECT_EQ(app.emitted[1].second["state"], "Released");

  ASSERT_TRUE(call(plugin, app, "unregister", {{"shortcuts", {"Alt+X"}}}).ok);
  EXPECT_EQ(call(plugin, app, "is_registered", {{"shortcut", "Alt+X"}}).value, false);
  EXPECT_TRUE(keys.grabbed.empty());
  keys.press(s, true);
  EXPECT_EQ(app.emitted.size(), 2u);
}

TEST_F(GlobalShortcutTest, AFailedRegistrationTakesNothing) {
  keys.taken_elsewhere = {"Alt+V"};
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto r = call(plugin, app, "register", {{"shortcuts", {"Alt+A", "Alt+V"}}});
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error, "cannot register \"Alt+V\": \"Alt+V\" is already taken by another program");
    EXPECT_TRUE(keys.grabbed.empty()) << "attempt " << attempt;
    EXPECT_EQ(call(plugin, app, "is_registered", {{"shortcut", "Alt+A"}}).value, false);
  }
  // Modifiers alone fail before any grab.
  auto r = call(plugin, app, "register", {{"shortcuts", {"Alt+A", "Control+Shift"}}});
  EXPECT_EQ(r.error, "invalid shortcut \"Control+Shift\": no main key, only modifiers");
  EXPECT_TRUE(keys.grabbed.empty());
}

TEST_F(GlobalShortcutTest, ASecondRegistrationOfOneCombinationIsRefused) {
  ASSERT_TRUE(call(plugin, app, "register", {{"shortcuts", {"Alt+V"}}}).ok);
  auto r = call(plugin, app, "register", {{"shortcuts", {"V+Alt"}}});
  EXPECT_EQ(r.error, "\"V+Alt\" is already registered");
  EXPECT_EQ(keys.grabbed.size(), 1u);
}

namespace {

void blur(shell::App& app, const std::string& label) {
  fake::Window w(label);
  shell::WindowEvent ev{shell::WindowEventKind::Blurred, false};
  global_shortcut_window_events()(app, w, ev);
}

}  // namespace

TEST_F(GlobalShortcutTest, SuspendedShortcutsGiveTheirKeysBackUntilResumed) {
  ASSERT_TRUE(call(plugin, app, "register", {{"shortcuts", {"Alt+V", "Alt+X"}}}).ok);
  ASSERT_TRUE(call(plugin, app, "suspend").ok);
  EXPECT_TRUE(keys.grabbed.empty());
  // Still this program's: the page's own bookkeeping does not change.
  EXPECT_EQ(call(plugin, app, "is_registered", {{"shortcut", "Alt+V"}}).value, true);
  ASSERT_TRUE(call(plugin, app, "suspend").ok);  // a second suspend changes nothing
  ASSERT_TRUE(call(plugin, app, "resume").ok);
  EXPECT_EQ(keys.grabbed, (std::set<std::string>{"Alt+V", "Alt+X"}));
  ASSERT_TRUE(call(plugin, app, "resume").ok);  // nor does a second resume
  EXPECT_EQ(keys.grabbed.size(), 2u);
}

TEST_F(GlobalShortcutTest, ChangesWhileSuspendedAreCheckedAtOnceAndTakeEffectAtTheResume) {
  ASSERT_TRUE(call(plugin, app, "register", {{"shortcuts", {"Alt+V"}}}).ok);
  ASSERT_TRUE(call(plugin, app, "suspend").ok);
  keys.taken_elsewhere = {"Alt+Q"};
  EXPECT_FALSE(call(plugin, app, "register", {{"shortcuts", {"Alt+Q"}}}).ok);
  ASSERT_TRUE(call(plugin, app, "register", {{"shortcuts", {"Alt+B"}}}).ok);
  EXPECT_TRUE(keys.grabbed.empty()) << "nothing taken while suspended";
  ASSERT_TRUE(call(plugin, app, "unregister", {{"shortcuts", {"Alt+V"}}}).ok);
  ASSERT_TRUE(call(plugin, app, "resume").ok);
  EXPECT_EQ(keys.grabbed, (std::set<std::string>{"Alt+B"}));
}

TEST_F(GlobalShortcutTest, ACombinationTakenElsewhereWhileSuspendedIsGivenUp) {
  ASSERT_TRUE(call(plugin, app, "register", {{"shortcuts", {"Alt+V", "Alt+X"}}}).ok);
  ASSERT_TRUE(call(plugin, app, "suspend").ok);
  keys.taken_elsewhere = {"Alt+V"};
  ASSERT_TRUE(call(plugin, app, "resume").ok);
  EXPECT_EQ(keys.grabbed, (std::set<std::string>{"Alt+X"}));
  // So that the page registers it again.
  EXPECT_EQ(call(plugin, app, "is_registered", {{"shortcut", "Alt+V"}}).value, false);
}

TEST_F(GlobalShortcutTest, OnlyTheSuspendingWindowsLossOfFocusResumes) {
  ASSERT_TRUE(call(plugin, app, "register", {{"shortcuts", {"Alt+V"}}}).ok);
  ASSERT_TRUE(call(plugin, app, "suspend").ok);  // the harness calls from "main"
  blur(app, "preference");
  EXPECT_TRUE(keys.grabbed.empty());
  blur(app, "main");
  EXPECT_EQ(keys.grabbed, (std::set<std::string>{"Alt+V"}));
}
