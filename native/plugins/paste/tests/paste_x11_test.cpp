// The paste layer against a real X server with a window manager (Xvfb and
// openbox in CI). Skipped when DISPLAY is unset.
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "plugins/paste/linux/x11_desktop.h"
#include "plugins/paste/paste_core.h"
#include "plugins/paste/paste_plugin.h"
#include "plugins/window/tests/fake_shell.h"
#include "shell/core/log.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using paste::WindowId;

// A key_recorder child: its window id and the lines it printed.
class RecorderWindow {
 public:
  // `more`: the class, the PRIMARY text and the hint that key_recorder takes after the pid.
  RecorderWindow(const std::string& title, const std::string& pid = "", const std::vector<std::string>& more = {}) {
    int in[2], out[2];
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    std::vector<std::string> args{KEY_RECORDER, title};
    if (!pid.empty() || !more.empty()) args.push_back(pid);
    args.insert(args.end(), more.begin(), more.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, KEY_RECORDER, &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~RecorderWindow() { close_window(); }

  // Reads what has arrived, waiting at most `limit` for `enough` lines.
  const std::vector<std::string>& lines(std::size_t enough, std::chrono::milliseconds limit = 10s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (lines_.size() < enough && std::chrono::steady_clock::now() < deadline) {
      pollfd p{stdout_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buf[512];
      ssize_t n = read(stdout_, buf, sizeof buf);
      if (n <= 0) break;
      partial_.append(buf, static_cast<std::size_t>(n));
      for (auto nl = partial_.find('\n'); nl != std::string::npos; nl = partial_.find('\n')) {
        lines_.push_back(partial_.substr(0, nl));
        partial_.erase(0, nl + 1);
      }
    }
    return lines_;
  }
  WindowId id() {
    if (!id_) {
      auto& l = lines(1);
      if (!l.empty() && l[0].rfind("ready ", 0) == 0) id_ = std::stoull(l[0].substr(6));
    }
    return id_;
  }
  std::vector<std::string> keys() {
    auto all = lines_;
    all.erase(all.begin());
    return all;
  }
  void close_window() {
    if (pid_ <= 0) return;
    close(stdin_);
    close(stdout_);
    int status;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1;
  WindowId id_ = 0;
  std::vector<std::string> lines_;
  std::string partial_;
};

class PasteX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    std::string error;
    hook = paste::x11::install_foreground_hook(
        [this](const paste::ForegroundWindow& w) {
          seen.push_back(w.id);
          paste::on_foreground_change(app, w);
        },
        error);
    ASSERT_TRUE(hook) << error;
  }
  void TearDown() override {
    hook.reset();
    if (display) XCloseDisplay(display);
  }

  // Serves the hook (GLib) and the fake main thread until `done` holds.
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      app.pump_pending();
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  void activate(WindowId id) {
    std::string error;
    auto s = paste::x11::open_session(error);
    ASSERT_TRUE(s) << error;
    s->activate(id);
  }
  WindowId active_window() {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    WindowId w = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False),
                           0, 1, False, XA_WINDOW, &type, &format, &n, &after, &data) == Success && data && n == 1)
      w = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return w;
  }
  // Brings `id` to the front and waits until the hook has seen it.
  // The window manager may still hand the focus to a window mapped just
  // before, so the activation is repeated until `id` stays in front.
  void bring_to_front(WindowId id) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      seen.clear();
      activate(id);
      if (pump_until([&] { return std::find(seen.begin(), seen.end(), id) != seen.end() && active_window() == id; }))
        return;
    }
    FAIL() << "the hook never saw window " << id << " come to the front";
  }
  fake::Answer call(const std::string& command) {
    auto c = fake::invoke(plugin, app, command);
    EXPECT_TRUE(c.handled);
    return fake::await(app, c);
  }

  fake::App app;
  shell::Plugin plugin = paste_plugin();
  Display* display = nullptr;
  std::unique_ptr<paste::x11::ForegroundHook> hook;
  std::vector<WindowId> seen;
};

TEST_F(PasteX11, PasteTypesCtrlVIntoTheRememberedWindowAndSkipsThePanel) {
  // A window of this very process is remembered like any other (the studio,
  // once it has its own title).
  RecorderWindow studio("Tervox AI Studio - Your Private Legal AI Ecosystem", std::to_string(getpid()));
  ASSERT_NE(studio.id(), 0u);
  bring_to_front(studio.id());
  EXPECT_EQ(paste::previous_window().get(), studio.id());
  RecorderWindow editor("Editor");
  ASSERT_NE(editor.id(), 0u);
  bring_to_front(editor.id());
  EXPECT_EQ(paste::previous_window().get(), editor.id());

  // Neither the panel, known by its window, nor a window with the product's
  // bare title replaces it.
  RecorderWindow panel("Ruduru Rodaz", "0");
  RecorderWindow untitled("Tervox AI Studio");
  ASSERT_NE(panel.id(), 0u);
  ASSERT_NE(untitled.id(), 0u);
  app.add_window("main")->xid = panel.id();
  for (WindowId skipped : {panel.id(), untitled.id()}) {
    bring_to_front(skipped);
    EXPECT_EQ(active_window(), skipped);
    EXPECT_EQ(paste::previous_window().get(), editor.id()) << "remembered " << skipped;
  }

  auto answer = call("paste");
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_TRUE(answer.value.is_null());
  editor.lines(5);
  EXPECT_EQ(editor.keys(), (std::vector<std::string>{"down Control_L", "down v", "up v", "up Control_L"}));
  EXPECT_EQ(active_window(), editor.id());

  answer = call("copy");
  ASSERT_TRUE(answer.ok) << answer.error;
  editor.lines(9);
  auto keys = editor.keys();
  ASSERT_EQ(keys.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(keys.begin() + 4, keys.end()),
            (std::vector<std::string>{"down Control_L", "down c", "up c", "up Control_L"}));
  EXPECT_EQ(active_window(), editor.id());
  EXPECT_TRUE(panel.lines(1, 0ms).size() == 1 && untitled.lines(1, 0ms).size() == 1 && studio.lines(1, 0ms).size() == 1);
}

TEST_F(PasteX11, ATerminalGetsItsOwnKeysAndItsSelectionIsTakenWithoutAny) {
  using Keys = std::vector<std::string>;
  const Keys copy_keys{"down Control_L", "down Shift_L", "down c", "up c", "up Shift_L", "up Control_L"};
  struct Case {
    const char* name;
    std::vector<std::string> more;  // class, PRIMARY, hint
    shell::Json answer;
    Keys keys;
  } cases[] = {
      {"the terminal's own selection", {"xfce4-terminal", "ls -l ~"}, {{"selection", "ls -l ~"}}, {}},
      {"a marked selection", {"keepassxc", "S3cr3t", "secret"}, {{"marked", true}}, {}},
      {"another program's selection", {"xfce4-terminal"}, nullptr, copy_keys},
  };
  for (auto& c : cases) {
    // Another program's selection is not the terminal's: it copies by its own key.
    std::optional<RecorderWindow> other;
    if (c.more.size() == 1) {
      other.emplace("Other", "", std::vector<std::string>{"", "elsewhere"});
      ASSERT_NE(other->id(), 0u);
    }
    RecorderWindow term(c.name, "", c.more);
    ASSERT_NE(term.id(), 0u) << c.name;
    bring_to_front(term.id());
    auto answer = call("copy");
    ASSERT_TRUE(answer.ok) << c.name << ": " << answer.error;
    EXPECT_EQ(answer.value, c.answer) << c.name;
    term.lines(1 + c.keys.size(), c.keys.empty() ? 300ms : 5s);
    auto got = term.keys();
    // The marked selection's text is never asked for.
    if (c.more.size() > 2) EXPECT_EQ(std::count(got.begin(), got.end(), "primary read"), 0) << c.name;
    got.erase(std::remove(got.begin(), got.end(), "primary read"), got.end());
    EXPECT_EQ(got, c.keys) << c.name;
  }

  RecorderWindow term("Terminal", "", {"xfce4-terminal"});
  ASSERT_NE(term.id(), 0u);
  bring_to_front(term.id());
  auto answer = call("paste");
  ASSERT_TRUE(answer.ok) << answer.error;
  term.lines(7);
  EXPECT_EQ(term.keys(), (Keys{"down Control_L", "down Shift_L", "down v", "up v", "up Shift_L", "up Control_L"}));
}

TEST_F(PasteX11, ARememberedWindowThatClosedDoesNotFailPaste) {
  RecorderWindow gone("Soon closed");
  ASSERT_NE(gone.id(), 0u);
  bring_to_front(gone.id());
  ASSERT_EQ(paste::previous_window().get(), gone.id());
  gone.close_window();
  pump_until([] { return false; }, 200ms);  // let the window manager notice

  auto answer = call("paste");
  EXPECT_TRUE(answer.ok) << answer.error;
  EXPECT_TRUE(answer.value.is_null());
  // The hook still works after the X errors that the closed window caused.
  RecorderWindow next("Next editor");
  ASSERT_NE(next.id(), 0u);
  bring_to_front(next.id());
  EXPECT_EQ(paste::previous_window().get(), next.id());
}

TEST(PasteSetup, WithoutADisplayTheHookFailsWithOneErrorRecordAndStartUpGoesOn) {
  auto log = std::filesystem::temp_directory_path() / ("paste-setup-" + std::to_string(getpid()) + ".log");
  std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  ASSERT_EQ(shell::start_native_log(log, {}), "");
  fake::App app;
  auto plugin = paste_plugin();
  EXPECT_EQ(plugin.setup(app), "");
  shell::stop_native_log();
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);

  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::filesystem::remove(log);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[ERROR] 设置事件钩子失败"), std::string::npos) << lines[0];
}

}  // namespace
