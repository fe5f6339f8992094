#include <gtest/gtest.h>

#include <map>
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

// The three windows of the program; "main", where the harness calls from, has the focus.
class WindowsApp : public HarnessApp {
 public:
  WindowsApp() {
    for (const char* label : {"main", "preference", "agent"}) windows[label] = std::make_shared<fake::Window>(label);
    windows["main"]->focused = true;
  }
  std::shared_ptr<shell::Window> window(const std::string& label) override {
    auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second;
  }
  std::map<std::string, std::shared_ptr<fake::Window>> windows;
};

class GlobalShortcutTest : public ::testing::Test {
 protected:
  GlobalShortcutTest()
      : plugin(global_shortcut_module([this](KeyGrabber::Handler h, std::string&) {
          keys.press = std::move(h);
          return std::make_unique<FakeGrabber>(keys);
        })) {}

  // A command as the page of the window `label` sends it.
  shell::Outcome call_from(const std::string& label, const std::string& command, Json args = Json::object()) {
    auto reply = std::make_shared<shell::testing::PromiseReply>();
    auto answer = reply->future();
    auto inv = shell::testing::invocation(plugin, app, command, std::move(args), {}, reply);
    inv.window = inv.webview = label;
    if (!plugin.invoke(inv)) return shell::Outcome::failure("unknown command");
    return answer.get();
  }
  // Who hears a press of the combination now, "" for nobody.
  std::string hears(const std::string& text) {
    const auto before = app.emitted.size();
    keys.press(std::get<Shortcut>(parse_shortcut(text)), true);
    if (app.emitted.size() == before) return "";
    return app.emitted.back().second["id"].dump();
  }

  FakeKeys keys;
  WindowsApp app;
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

void window_event(shell::App& app, const std::string& label, shell::WindowEventKind kind) {
  fake::Window w(label);
  shell::WindowEvent ev{kind, false};
  global_shortcut_window_events()(app, w, ev);
}

void blur(shell::App& app, const std::string& label) { window_event(app, label, shell::WindowEventKind::Blurred); }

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

TEST_F(GlobalShortcutTest, EachWindowsSuspensionIsItsOwnAndEndsWithItsFocusItsHidingOrItsPage) {
  using Kind = shell::WindowEventKind;
  // One step: `who` suspends, resumes, is blurred or hidden, or its page ends;
  // then whether the keys are the program's again.
  struct Step {
    std::string what, who;
    bool grabbed;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"its own resume", {{"suspend", "main", false}, {"resume", "main", true}}},
      {"another window's resume ends nothing", {{"suspend", "main", false}, {"resume", "agent", false}}},
      {"its blur", {{"suspend", "main", false}, {"blur", "main", true}}},
      {"another window's blur ends nothing", {{"suspend", "main", false}, {"blur", "agent", false}}},
      {"its hiding", {{"suspend", "main", false}, {"hide", "main", true}}},
      {"its page's end", {{"suspend", "main", false}, {"page-end", "main", true}}},
      {"another page's end ends nothing", {{"suspend", "main", false}, {"page-end", "preference", false}}},
      {"two windows: the keys come back after the second",
       {{"suspend", "main", false},
        {"focus", "preference", false},
        {"suspend", "preference", false},
        {"blur", "main", false},
        {"blur", "preference", true}}},
      {"two windows, the other order",
       {{"suspend", "main", false},
        {"focus", "preference", false},
        {"suspend", "preference", false},
        {"page-end", "preference", false},
        {"resume", "main", true}}},
  };
  for (const auto& c : cases) {
    keys = FakeKeys{};
    plugin = global_shortcut_module([this](KeyGrabber::Handler h, std::string&) {
      keys.press = std::move(h);
      return std::make_unique<FakeGrabber>(keys);
    });
    for (auto& [_, w] : app.windows) w->focused = false;
    app.windows["main"]->focused = true;
    ASSERT_TRUE(call_from("main", "register", {{"shortcuts", {"Alt+V"}}}).ok) << c.name;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const auto& st = c.steps[i];
      if (st.what == "suspend") {
        ASSERT_TRUE(call_from(st.who, "suspend").ok) << c.name;
      } else if (st.what == "resume") {
        ASSERT_TRUE(call_from(st.who, "resume").ok) << c.name;
      } else if (st.what == "focus") {
        for (auto& [_, w] : app.windows) w->focused = false;
        app.windows[st.who]->focused = true;
      } else if (st.what == "blur") {
        window_event(app, st.who, Kind::Blurred);
      } else if (st.what == "hide") {
        window_event(app, st.who, Kind::Hidden);
      } else {
        app.page_ended(st.who, 1);
      }
      EXPECT_EQ(keys.grabbed.count("Alt+V") == 1, st.grabbed) << c.name << ", step " << i;
    }
  }
}

TEST_F(GlobalShortcutTest, OnlyTheFocusedWindowMaySuspend) {
  ASSERT_TRUE(call_from("main", "register", {{"shortcuts", {"Alt+V"}}}).ok);
  for (const char* label : {"preference", "agent", "no-such-window"}) {
    auto r = call_from(label, "suspend");
    EXPECT_EQ(r.error, "only the focused window may suspend the shortcuts") << label;
  }
  EXPECT_EQ(keys.grabbed, (std::set<std::string>{"Alt+V"}));
}

TEST_F(GlobalShortcutTest, ACombinationTwoWindowsRegisteredStaysUntilTheLastGivesItUp) {
  ASSERT_TRUE(call_from("main", "register", {{"shortcuts", {"Alt+V"}}}).ok);
  const std::string panels = hears("Alt+V");
  // The studio's row takes the panel's combination: the panel keeps it.
  ASSERT_TRUE(call_from("preference", "register", {{"shortcuts", {"Alt+V"}}}).ok);
  EXPECT_EQ(hears("Alt+V"), panels);
  // A window registering its own combination twice is still refused.
  EXPECT_EQ(call_from("preference", "register", {{"shortcuts", {"Alt+V"}}}).error, "\"Alt+V\" is already registered");
  // Given up by the studio: the panel's still, still grabbed.
  ASSERT_TRUE(call_from("preference", "unregister", {{"shortcuts", {"Alt+V"}}}).ok);
  EXPECT_EQ(keys.grabbed, (std::set<std::string>{"Alt+V"}));
  EXPECT_EQ(call_from("preference", "is_registered", {{"shortcut", "Alt+V"}}).value, true);
  EXPECT_EQ(hears("Alt+V"), panels);
  // A window that never held it gives up nothing.
  ASSERT_TRUE(call_from("agent", "unregister", {{"shortcuts", {"Alt+V"}}}).ok);
  EXPECT_EQ(hears("Alt+V"), panels);
  // Given up by the panel while the studio holds it too: the studio's now.
  ASSERT_TRUE(call_from("preference", "register", {{"shortcuts", {"Alt+V"}}}).ok);
  ASSERT_TRUE(call_from("main", "unregister", {{"shortcuts", {"Alt+V"}}}).ok);
  EXPECT_EQ(keys.grabbed, (std::set<std::string>{"Alt+V"}));
  const std::string studios = hears("Alt+V");
  EXPECT_NE(studios, panels);
  EXPECT_NE(studios, "");
  ASSERT_TRUE(call_from("preference", "unregister", {{"shortcuts", {"Alt+V"}}}).ok);
  EXPECT_TRUE(keys.grabbed.empty());
  EXPECT_EQ(hears("Alt+V"), "");
}
