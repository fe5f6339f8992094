#include "plugins/paste/paste_core.h"

#include <gtest/gtest.h>

#include "plugins/window/tests/fake_shell.h"

namespace {

using namespace paste;
using Events = std::vector<std::string>;

// Records what a call asks of the desktop; refuses the key steps listed.
struct Recorder {
  Events events;
  std::vector<std::string> refuse;
  bool open_fails = false;
  Program front{"mousepad", "Mousepad"};
  std::optional<Selection> selection;
  std::mutex mutex;

  void add(const std::string& e) {
    std::lock_guard lock(mutex);
    events.push_back(e);
  }

  Desktop desktop() {
    Desktop d;
    d.open = [this](std::string& error) -> std::unique_ptr<InputSession> {
      add("open");
      if (open_fails) {
        error = "no display";
        return nullptr;
      }
      return std::make_unique<Session>(*this);
    };
    d.sleep = [this](std::chrono::milliseconds ms) { add("sleep " + std::to_string(ms.count())); };
    return d;
  }

  struct Session : InputSession {
    explicit Session(Recorder& r) : r(r) {}
    void activate(WindowId id) override { r.add("activate " + std::to_string(id)); }
    Program program_in_front() override { return r.front; }
    std::optional<Selection> selection_in_front() override {
      r.add("selection");
      return r.selection;
    }
    bool send(Key key, KeyDirection dir) override {
      std::string e = std::string(dir == KeyDirection::Press ? "press " : dir == KeyDirection::Release ? "release " : "click ") +
                      key_name(key);
      bool refused = std::find(r.refuse.begin(), r.refuse.end(), e) != r.refuse.end();
      r.add(e + (refused ? " (refused)" : ""));
      return !refused;
    }
    Recorder& r;
  };
};

TEST(PasteKeys, EachKindOfProgramGetsTheKeysItCopiesAndPastesWith) {
  const Chord ctrl_c{{Key::Control}, Key::C}, ctrl_v{{Key::Control}, Key::V};
  const Chord term_c{{Key::Control, Key::Shift}, Key::C}, term_v{{Key::Control, Key::Shift}, Key::V};
  const Chord shift_insert{{Key::Shift}, Key::Insert};
  struct Case {
    Program program;
    std::optional<Chord> copy, paste;
  } cases[] = {
      {{"xfce4-terminal", "Xfce4-terminal"}, term_c, term_v},
      {{"gnome-terminal-server", "Gnome-terminal"}, term_c, term_v},
      {{"", "konsole"}, term_c, term_v},
      {{"KITTY", ""}, term_c, term_v},
      {{"xterm", "XTerm"}, std::nullopt, std::nullopt},
      {{"urxvt", "URxvt"}, std::nullopt, std::nullopt},
      {{"emacs", "Emacs"}, ctrl_c, shift_insert},
      {{"gimp", "Gimp"}, ctrl_c, ctrl_v},
      {{"libreoffice", "libreoffice-writer"}, ctrl_c, ctrl_v},
      {{"keepassxc", "KeePassXC"}, ctrl_c, ctrl_v},
      {{"", ""}, ctrl_c, ctrl_v},
      // Only a whole name counts.
      {{"xterminal-notes", "Xfce4-terminal-settings"}, ctrl_c, ctrl_v},
  };
  for (auto& c : cases) {
    auto keys = keys_of(c.program);
    EXPECT_EQ(keys.copy, c.copy) << c.program.name << "/" << c.program.kind;
    EXPECT_EQ(keys.paste, c.paste) << c.program.name << "/" << c.program.kind;
  }
}

TEST(PasteKeys, SequencesAndRefusals) {
  const Program terminal{"xfce4-terminal", "Xfce4-terminal"}, xterm{"xterm", "XTerm"};
  struct Case {
    const char* name;
    bool copy;
    std::optional<WindowId> previous;
    std::vector<std::string> refuse;
    Events events;
    std::string error;  // empty: success
    Program front{"mousepad", "Mousepad"};
    std::optional<Selection> selection{};
    shell::Json answer = nullptr;
  } cases[] = {
      {"paste brings back the remembered window", false, 7, {},
       {"open", "activate 7", "sleep 100", "press Control", "click V", "release Control"}, ""},
      {"paste with nothing remembered types into the window in front", false, std::nullopt, {},
       {"open", "sleep 100", "press Control", "click V", "release Control"}, ""},
      {"a remembered null window is not activated", false, 0, {},
       {"open", "sleep 100", "press Control", "click V", "release Control"}, ""},
      {"a terminal pastes the clipboard with Shift added", false, 7, {},
       {"open", "activate 7", "sleep 100", "press Control", "press Shift", "click V", "release Shift", "release Control"},
       "", terminal},
      {"a terminal with no clipboard key gets no key at all", false, 7, {}, {"open", "activate 7", "sleep 100"},
       "no key pastes the clipboard in XTerm", xterm},
      {"copy never changes the foreground", true, 7, {},
       {"open", "sleep 100", "selection", "press Control", "click C", "release Control"}, ""},
      {"a terminal copies with Shift added, never with a bare Ctrl+C", true, std::nullopt, {},
       {"open", "sleep 100", "selection", "press Control", "press Shift", "click C", "release Shift", "release Control"},
       "", terminal},
      {"a terminal with no copy key gets none", true, std::nullopt, {}, {"open", "sleep 100", "selection"}, "", xterm},
      {"a selection the program holds is taken without a key", true, std::nullopt, {}, {"open", "sleep 100", "selection"},
       "", terminal, Selection{false, "ls -l\n"}, shell::Json{{"selection", "ls -l\n"}}},
      {"a marked selection is answered without its text", true, std::nullopt, {}, {"open", "sleep 100", "selection"},
       "", {}, Selection{true, "S3cr3t"}, shell::Json{{"marked", true}}},
      {"a refused V still releases Shift and Control", false, 7, {"click V"},
       {"open", "activate 7", "sleep 100", "press Control", "press Shift", "click V (refused)", "release Shift",
        "release Control"},
       "key event refused: click V", terminal},
      {"a refused first press leaves nothing held", false, 7, {"press Control"},
       {"open", "activate 7", "sleep 100", "press Control (refused)"}, "key event refused: press Control"},
      {"a refused second press releases the first", true, std::nullopt, {"press Shift"},
       {"open", "sleep 100", "selection", "press Control", "press Shift (refused)", "release Control"},
       "key event refused: press Shift", terminal},
      {"a refused release is tried once more", true, std::nullopt, {"release Control"},
       {"open", "sleep 100", "selection", "press Control", "click C", "release Control (refused)", "release Control (refused)"},
       "key event refused: release Control"},
  };
  for (auto& c : cases) {
    Recorder r;
    r.refuse = c.refuse;
    r.front = c.front;
    r.selection = c.selection;
    PreviousWindow slot;
    if (c.previous) slot.set(*c.previous);
    auto o = c.copy ? run_copy(r.desktop()) : run_paste(r.desktop(), slot);
    EXPECT_EQ(r.events, c.events) << c.name;
    EXPECT_EQ(o.ok, c.error.empty()) << c.name;
    EXPECT_EQ(o.error, c.error) << c.name;
    if (o.ok) EXPECT_EQ(o.value, c.answer) << c.name;
  }
}

TEST(PasteKeys, NoSynthesiserMeansNoFocusChangeAndAnError) {
  Recorder r;
  r.open_fails = true;
  PreviousWindow slot;
  slot.set(7);
  auto o = run_paste(r.desktop(), slot);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.error, "no display");
  EXPECT_EQ(r.events, Events{"open"});
}

TEST(ForegroundHook, WhichWindowsAreRemembered) {
  const WindowId panel = 0x600001;
  struct Case {
    ForegroundWindow window;
    bool remembered;
  } cases[] = {
      {{0x100, "Tervox AI Studio"}, false},
      {{0x100, "Tervox AI Studio - Agent"}, true},
      {{0x100, "Ruduru Rodaz"}, true},  // another program's window of that name
      {{0x100, "tervox ai studio"}, true},
      {{0x100, "Tervox AI Studio "}, true},
      {{0x100, ""}, true},
      {{0x600002, "Tervox AI Studio - Your Private Legal AI Ecosystem"}, true},  // the studio, titled
      {{panel, "Ruduru Rodaz"}, false},
      {{panel, "Anything"}, false},
      {{0, "Editor"}, false},
  };
  for (auto& c : cases)
    EXPECT_EQ(should_remember(c.window, panel), c.remembered) << c.window.title << " " << c.window.id;
  // Before the panel has a window, no id stands for it.
  EXPECT_TRUE(should_remember({0x100, "Editor"}, 0));
}

TEST(ForegroundHook, EachForegroundButThePanelReplacesTheRememberedWindow) {
  fake::App app;
  app.add_window("main")->xid = 0x500001;
  app.add_window("preference")->xid = 0x500002;
  app.add_window("agent")->xid = 0x500003;
  EXPECT_TRUE(on_foreground_change(app, {0x100, "Editor"}));
  EXPECT_EQ(previous_window().get(), WindowId{0x100});
  EXPECT_FALSE(on_foreground_change(app, {0x500001, "Ruduru Rodaz"}));
  EXPECT_FALSE(on_foreground_change(app, {0x500002, "Tervox AI Studio"}));
  EXPECT_EQ(previous_window().get(), WindowId{0x100});
  EXPECT_TRUE(on_foreground_change(app, {0x500002, "Tervox AI Studio - Your Private Legal AI Ecosystem"}));
  EXPECT_EQ(previous_window().get(), WindowId{0x500002});
  EXPECT_FALSE(on_foreground_change(app, {0x500001, "Ruduru Rodaz"}));
  EXPECT_EQ(previous_window().get(), WindowId{0x500002});
  EXPECT_TRUE(on_foreground_change(app, {0x500003, "Tervox AI Studio - Agent"}));
  EXPECT_EQ(previous_window().get(), WindowId{0x500003});
}

TEST(PastePlugin, FrameRunsBothCommandsAsTasksAndInstallsTheHook) {
  Recorder r;
  int hooks = 0;
  auto plugin = paste::paste_plugin(r.desktop(), [&](shell::App&) { ++hooks; });
  fake::App app;
  ASSERT_TRUE(plugin.setup);
  EXPECT_EQ(plugin.setup(app), "");
  EXPECT_EQ(hooks, 1);

  for (const char* name : {"Paste", "paste ", "COPY", "cut"}) EXPECT_FALSE(fake::invoke(plugin, app, name).handled);
  auto a = fake::invoke(plugin, app, "paste", shell::Json{{"window", "main"}, {"appHandle", 3}});
  auto b = fake::invoke(plugin, app, "paste");
  auto c = fake::invoke(plugin, app, "copy");
  for (auto* call : {&a, &b, &c}) {
    ASSERT_TRUE(call->handled);
    auto answer = fake::await(app, *call);
    EXPECT_TRUE(answer.ok) << answer.error;
    EXPECT_TRUE(answer.value.is_null());
    EXPECT_EQ(call->reply->deliveries, 1);
  }
  // One sequence at a time: the calls' keys never interleave.
  int shift_down = 0;
  for (auto& e : r.events) {
    if (e == "press Shift" || e == "press Control") {
      EXPECT_EQ(shift_down, 0);
      ++shift_down;
    }
    if (e == "release Shift" || e == "release Control") --shift_down;
  }
}

}  // namespace
