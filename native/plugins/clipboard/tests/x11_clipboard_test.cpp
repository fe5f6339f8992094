// The plugin over a real X server: xclip and a small test owner stand in
// for other programs. Skipped without DISPLAY.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "fake_app.h"
#include "plugins/clipboard/clipboard_plugin.h"
#include "plugins/clipboard/image.h"
#include "plugins/clipboard/linux/x11_clipboard.h"
#include "test_images.h"

extern char** environ;

namespace clipboard_test {

unsigned long clipboard_owner();

namespace {

using shell::Json;
using namespace std::chrono_literals;
using namespace std::string_literals;

// A program we started; ended (and reaped) when this goes away.
class Child {
 public:
  Child() = default;
  Child(std::vector<std::string> argv, bool wait_ready) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], &fa, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    if (wait_ready && pid_ > 0) {
      char buf[16] = {0};
      [[maybe_unused]] auto n = ::read(out[0], buf, sizeof buf - 1);
    }
    ::close(out[0]);
  }
  Child(Child&& o) noexcept : pid_(std::exchange(o.pid_, -1)) {}
  Child& operator=(Child&& o) noexcept {
    stop();
    pid_ = std::exchange(o.pid_, -1);
    return *this;
  }
  ~Child() { stop(); }
  void signal(int sig) {
    if (pid_ > 0) ::kill(pid_, sig);
  }
  void stop(int sig = SIGTERM) {
    if (pid_ <= 0) return;
    ::kill(pid_, sig);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? "'\\''" : std::string(1, c);
  return q + "'";
}

// What xclip reads from the clipboard for `target`.
std::string xclip_out(const std::string& target, const std::string& scratch) {
  const std::string file = scratch + "/xclip.out";
  std::string cmd = "timeout 60 xclip -selection clipboard -t " + shell_quote(target) + " -o > " + shell_quote(file) +
                    " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return "<xclip failed>";
  return read_file(file);
}

class X11Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    use_timeout(2000);  // generous: a loaded machine may stall xclip for a while
  }

  void use_timeout(int ms) {
    if (app) call(plugin, *app, "stop_listen");
    app = new FakeApp;  // outlives the detached listener threads
    plugin = clipboard_plugin([ms](std::string& error) {
      clipboard::X11ClipboardOptions options;
      options.reply_timeout_ms = ms;
      return clipboard::make_x11_clipboard(error, options);
    });
    ASSERT_EQ(plugin.setup(*app), "");
    // Set-up starts the listener; these cases read and write without it
    // unless they start it themselves, so its reads never share the owner.
    call(plugin, *app, "stop_listen");
  }
  void TearDown() override {
    if (app) call(plugin, *app, "stop_listen");
  }

  CallResult run(const std::string& command, Json args = Json::object()) {
    return call(plugin, *app, command, std::move(args));
  }

  // Another program offers `data` as `target`, through xclip.
  void xclip_in(const std::string& target, const std::string& data) {
    const std::string file = dir.path + "/xclip.in." + std::to_string(++inputs);
    write_file(file, data);
    owner.stop();  // a new client may reuse the old one's window id
    const unsigned long before = selection_owner();
    owner = Child({"xclip", "-quiet", "-selection", "clipboard", "-t", target, "-i", file}, false);
    wait_for_owner_change(before);
  }

  // The test owner offers each target=data pair at once.
  // With `then`, SIGUSR1 makes it set the clipboard again offering those.
  // With `then_after_targets`, it does so right after it first answers TARGETS.
  void owner_in(const std::vector<std::pair<std::string, std::string>>& offers, bool hang = false,
                const std::vector<std::pair<std::string, std::string>>& then = {}, bool then_after_targets = false,
                const std::vector<std::string>& flags = {}) {
    std::vector<std::string> argv{CLIPBOARD_TEST_OWNER};
    argv.insert(argv.end(), flags.begin(), flags.end());
    if (hang) argv.push_back("--hang");
    if (then_after_targets) argv.push_back("--then-after-targets");
    auto add = [&](const std::vector<std::pair<std::string, std::string>>& pairs) {
      for (const auto& [target, data] : pairs) {
        const std::string file = dir.path + "/owner.in." + std::to_string(++inputs);
        write_file(file, data);
        argv.push_back(target + "=" + file);
      }
    };
    add(offers);
    if (!then.empty()) argv.push_back("--then");
    add(then);
    owner = Child(argv, true);
  }

  unsigned long selection_owner() { return clipboard_owner(); }

  // xclip owns the selection only some time after it has started.
  void wait_for_owner_change(unsigned long before) {
    for (int i = 0; i < 500; ++i) {
      unsigned long now = selection_owner();
      if (now != 0 && now != before) return;
      std::this_thread::sleep_for(10ms);
    }
    FAIL() << "the other program never took the clipboard";
  }

  std::string png_file(const clipboard::Image& img, const std::string& name) {
    std::string png;
    EXPECT_FALSE(clipboard::encode_png(img, png));
    write_file(dir.path + "/" + name, png);
    return dir.path + "/" + name;
  }

  FakeApp* app = nullptr;
  shell::Plugin plugin;
  TempDir dir;
  Child owner;
  int inputs = 0;
};

TEST_F(X11Clipboard, ReadsEachKindAnotherProgramOffers) {
  const auto img = pattern_image(31, 17, 4, 8);
  std::string png;
  ASSERT_FALSE(clipboard::encode_png(img, png));
  struct Case {
    const char* target;
    std::string data;
    const char* has;
    const char* read;
    Json expected;
  } cases[] = {
      {"UTF8_STRING", "héllo\r\nwörld\r\n", "has_text", "read_text", "héllo\r\nwörld\r\n"},
      {"STRING", "caf\xE9", "has_text", "read_text", "café"},
      {"text/plain;charset=utf-8", "naïve", "has_text", "read_text", "naïve"},
      {"text/rtf", "{\\rtf1\\ansi x}\0"s, "has_rtf", "read_rtf", "{\\rtf1\\ansi x}"},
      {"text/html", "<b>ends in NUL</b>\0"s, "has_html", "read_html", "<b>ends in NUL</b>"},
      {"text/html", "Version:0.9\r\nStartHTML:39\r\nEndHTML:53\r\n<html>x</html>", "has_html", "read_html",
       "<html>x</html>"},
      {"text/html", "<b>plain html</b>", "has_html", "read_html", "<b>plain html</b>"},
      {"text/uri-list", "file:///tmp/a%20b\r\n# note\r\nfile:///tmp/c\r\n", "has_files", "read_files",
       Json::array({"/tmp/a b", "/tmp/c"})},
      {"x-special/gnome-copied-files", "copy\nfile:///srv/one\nfile:///srv/two", "has_files", "read_files",
       Json::array({"/srv/one", "/srv/two"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    xclip_in(c.target, c.data);
    EXPECT_EQ(run(c.has).value, true);
    auto r = run(c.read);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, c.expected);
  }
  for (const char* target : {"image/png", "image/bmp"}) {
    SCOPED_TRACE(target);
    xclip_in(target, target == "image/png"s ? png : clipboard::encode_bmp(img));
    EXPECT_EQ(run("has_image").value, true);
    EXPECT_EQ(run("has_text").value, false);
    auto r = run("read_image", {{"path", dir.path + "/images"}});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value["width"], 31);
    EXPECT_EQ(r.value["height"], 17);
    auto saved = clipboard::decode_by_signature(read_file(r.value["image"]));
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value->pixels, img.pixels);
  }
}

TEST_F(X11Clipboard, SeveralTargetsAtOnceAreIndependentKinds) {
  const auto big = pattern_image(9, 9, 3, 8), small = pattern_image(2, 2, 4, 8);
  std::string png;
  ASSERT_FALSE(clipboard::encode_png(big, png));
  owner_in({{"text/html", "<p>both</p>"}, {"UTF8_STRING", "both"}, {"image/bmp", clipboard::encode_bmp(small)},
            {"image/png", png}});
  EXPECT_EQ(run("has_html").value, true);
  EXPECT_EQ(run("has_text").value, true);
  EXPECT_EQ(run("has_image").value, true);
  EXPECT_EQ(run("has_rtf").value, false);
  EXPECT_EQ(run("has_files").value, false);
  EXPECT_EQ(run("read_html").value, "<p>both</p>");
  EXPECT_EQ(run("read_text").value, "both");
  EXPECT_EQ(run("read_image", {{"path", dir.path}}).value["width"], 9);  // PNG wins over the bitmap
  EXPECT_EQ(run("read_rtf").error, "Get buffer error, code = OSError(61): No data available");
}

// The owner's targets are reused between the tests and reads of one change;
// the same window setting the clipboard again must be asked afresh.
TEST_F(X11Clipboard, AnOwnerCopyingAgainIsAskedAfresh) {
  owner_in({{"UTF8_STRING", "first"}}, false, {{"text/html", "<p>second</p>"}, {"UTF8_STRING", "second"}});
  EXPECT_EQ(run("has_html").value, false);
  EXPECT_EQ(run("has_text").value, true);
  EXPECT_EQ(run("read_text").value, "first");
  owner.signal(SIGUSR1);
  for (int i = 0; i < 500 && xclip_out("TARGETS", dir.path).find("text/html") == std::string::npos; ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(run("has_html").value, true);
  EXPECT_EQ(run("read_html").value, "<p>second</p>");
  EXPECT_EQ(run("read_text").value, "second");
}

TEST_F(X11Clipboard, EachKindWeWriteIsReadBackByAnotherProgram) {
  ASSERT_TRUE(run("write_text", {{"value", "ünïcode\r\ntext"}}).ok);
  EXPECT_EQ(xclip_out("UTF8_STRING", dir.path), "ünïcode\r\ntext");
  EXPECT_EQ(xclip_out("text/plain;charset=utf-8", dir.path), "ünïcode\r\ntext");
  EXPECT_EQ(xclip_out("STRING", dir.path), "\xFCn\xEF" "code\r\ntext");
  const std::string targets = xclip_out("TARGETS", dir.path);
  EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
  EXPECT_EQ(targets.find("text/html"), std::string::npos) << targets;

  ASSERT_TRUE(run("write_rtf", {{"text", "plain"}, {"rtf", "{\\rtf1 rich}"}}).ok);
  EXPECT_EQ(xclip_out("text/rtf", dir.path), "{\\rtf1 rich}");
  EXPECT_EQ(xclip_out("UTF8_STRING", dir.path), "plain");

  ASSERT_TRUE(run("write_html", {{"text", "plain"}, {"html", "<html><b>x</b></html>"}}).ok);
  EXPECT_EQ(xclip_out("text/html", dir.path), "<html><b>x</b></html>");  // no header added

  // An empty list is refused and what was there stays.
  EXPECT_EQ(run("write_files", {{"value", Json::array()}}).error, "set files error, code = OSError(22): Invalid argument");
  EXPECT_EQ(xclip_out("text/html", dir.path), "<html><b>x</b></html>");

  ASSERT_TRUE(run("write_files", {{"value", {"/tmp/a b", "/tmp/c"}}}).ok);
  EXPECT_EQ(xclip_out("text/uri-list", dir.path), "file:///tmp/a%20b\r\nfile:///tmp/c\r\n");
  EXPECT_EQ(xclip_out("x-special/gnome-copied-files", dir.path), "copy\nfile:///tmp/a%20b\nfile:///tmp/c");

  const auto img = pattern_image(13, 7, 4, 8);
  ASSERT_TRUE(run("write_image", {{"value", png_file(img, "w.png")}}).ok);
  auto png = clipboard::decode_by_signature(xclip_out("image/png", dir.path));
  auto bmp = clipboard::decode_bmp(xclip_out("image/bmp", dir.path));
  ASSERT_TRUE(png.ok() && bmp.ok());
  EXPECT_EQ(png.value->pixels, img.pixels);
  EXPECT_EQ(bmp.value->pixels, img.pixels);

  // Our own reads and tests answer from what we hold.
  EXPECT_EQ(run("has_image").value, true);
  EXPECT_EQ(run("has_text").value, false);
  EXPECT_EQ(run("read_image", {{"path", dir.path}}).value["width"], 13);
}

TEST_F(X11Clipboard, AnotherProgramTakingOverReplacesOurContent) {
  ASSERT_TRUE(run("write_text", {{"value", "ours"}}).ok);
  EXPECT_EQ(run("read_text").value, "ours");
  xclip_in("UTF8_STRING", "theirs");
  EXPECT_EQ(run("read_text").value, "theirs");
  ASSERT_TRUE(run("write_text", {{"value", "ours again"}}).ok);
  EXPECT_EQ(run("read_text").value, "ours again");
  EXPECT_EQ(xclip_out("UTF8_STRING", dir.path), "ours again");
}

TEST_F(X11Clipboard, LargeTextAndImagesCrossBothWays) {
  std::string text(20 * 1024 * 1024, 'a');
  for (size_t i = 0; i < text.size(); i += 4099) text[i] = static_cast<char>('b' + i % 20);
  xclip_in("UTF8_STRING", text);
  auto r = run("read_text");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.value.get<std::string>() == text);

  text[7] = 'Z';
  ASSERT_TRUE(run("write_text", {{"value", text}}).ok);
  EXPECT_TRUE(xclip_out("UTF8_STRING", dir.path) == text);

  const auto img = pattern_image(3840, 2160, 4, 8, 3);
  const std::string file = png_file(img, "4k.png");
  xclip_in("image/png", read_file(file));
  auto in = run("read_image", {{"path", dir.path + "/images"}});
  ASSERT_TRUE(in.ok) << in.error;
  EXPECT_EQ(in.value["width"], 3840);
  auto saved = clipboard::decode_by_signature(read_file(in.value["image"]));
  ASSERT_TRUE(saved.ok());
  EXPECT_TRUE(saved.value->pixels == img.pixels);

  ASSERT_TRUE(run("write_image", {{"value", file}}).ok);
  auto out = clipboard::decode_by_signature(xclip_out("image/png", dir.path));
  ASSERT_TRUE(out.ok()) << out.error;
  EXPECT_TRUE(out.value->pixels == img.pixels);
}

TEST_F(X11Clipboard, AHungOwnerGivesFalseAndErrorsNotAHang) {
  use_timeout(300);
  owner_in({{"UTF8_STRING", "never sent"}}, /*hang=*/true);
  for (const char* has : {"has_text", "has_rtf", "has_html", "has_image", "has_files"}) {
    auto r = run(has);
    ASSERT_TRUE(r.ok) << has;
    EXPECT_EQ(r.value, false) << has;
  }
  EXPECT_EQ(run("read_text").error, "Get text error, code = OSError(110): Connection timed out");
  EXPECT_EQ(run("read_files").error, "Get files error, code = OSError(110): Connection timed out");
  // Our write still takes the clipboard from it.
  ASSERT_TRUE(run("write_text", {{"value", "rescued"}}).ok);
  EXPECT_EQ(xclip_out("UTF8_STRING", dir.path), "rescued");
}

TEST_F(X11Clipboard, AVanishedOwnerLeavesAnEmptyClipboard) {
  owner_in({{"UTF8_STRING", "short-lived"}});
  EXPECT_EQ(run("read_text").value, "short-lived");
  owner.stop(SIGKILL);
  // The server drops the selection with the client; give it a moment.
  for (int i = 0; i < 100 && run("has_text").value == true; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(run("has_text").value, false);
  EXPECT_EQ(run("read_text").error, "Get text error, code = OSError(61): No data available");
}

// The listener has started and announced its warm-up writes; answers how many.
std::size_t heard_warm_up(shell::Plugin& plugin, FakeApp& app) {
  // The thread subscribes shortly after the answer; write until it hears.
  size_t seen = 0;
  for (int i = 0; i < 100 && seen == 0; ++i) {
    EXPECT_TRUE(call(plugin, app, "write_text", {{"value", "warm-up " + std::to_string(i)}}).ok);
    app.wait_count(CLIPBOARD_UPDATE_EVENT, 1, 50ms);
    seen = app.count(CLIPBOARD_UPDATE_EVENT);
  }
  EXPECT_GT(seen, 0u);
  // A warm-up write still on its way is announced late: drain until none
  // comes within four times the time each warm-up write was given.
  while (app.wait_count(CLIPBOARD_UPDATE_EVENT, seen + 1, 200ms)) seen = app.count(CLIPBOARD_UPDATE_EVENT);
  return seen;
}

TEST_F(X11Clipboard, ListenerAnnouncesEachChangeOnce) {
  ASSERT_TRUE(run("start_listen").ok);
  ASSERT_TRUE(run("start_listen").ok);
  size_t seen = heard_warm_up(plugin, *app);
  ASSERT_GT(seen, 0u);

  // The longest an announcement took: the bound for those that must not come.
  std::chrono::steady_clock::duration slowest{};
  auto expect_one_more = [&](const char* what) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(app->wait_count(CLIPBOARD_UPDATE_EVENT, seen + 1, 5s)) << what;
    const auto took = std::chrono::steady_clock::now() - start;
    slowest = std::max(slowest, took);
    // A second listener would announce the change about as fast as the
    // first: allow it five times as long.
    std::this_thread::sleep_for(std::max<std::chrono::steady_clock::duration>(5 * took, 20ms));
    EXPECT_EQ(app->count(CLIPBOARD_UPDATE_EVENT), seen + 1) << what;
    seen = app->count(CLIPBOARD_UPDATE_EVENT);
  };
  ASSERT_TRUE(run("write_text", {{"value", "ours"}}).ok);
  expect_one_more("our own write");
  xclip_in("UTF8_STRING", "theirs");
  expect_one_more("another program's copy");
  ASSERT_TRUE(run("write_html", {{"text", "t"}, {"html", "<i>h</i>"}}).ok);
  expect_one_more("our html write");

  ASSERT_TRUE(run("stop_listen").ok);
  seen = app->count(CLIPBOARD_UPDATE_EVENT);
  ASSERT_TRUE(run("write_text", {{"value", "unheard"}}).ok);
  // Nothing is to come: five times the slowest announcement heard above.
  std::this_thread::sleep_for(std::max<std::chrono::steady_clock::duration>(5 * slowest, 50ms));
  EXPECT_EQ(app->count(CLIPBOARD_UPDATE_EVENT), seen);
  EXPECT_TRUE(run("stop_listen").ok);
}

template <class F>
bool wait_until(F done, std::chrono::milliseconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(10ms))
    if (done()) return true;
  return done();
}

// The ways password managers write their hint, UTF-16 included.
std::string utf16le(std::string_view s, bool mark) {
  std::string out = mark ? "\xFF\xFE" : "";
  for (char c : s) out += std::string{c, '\0'};
  return out;
}

const std::pair<std::string, bool> kHints[] = {
    {"secret", true},           {"Secret", true},           {"SECRET", true},
    {"secret\0"s, true},        {"secret\n", true},         {" secret", true},
    {utf16le("secret", false), true}, {utf16le("secret", true), true}, {"public", false},
};

TEST_F(X11Clipboard, ListenerPassesOverACopyMarkedSecretUnreadAndGivesMarkupAloneItsText) {
  ASSERT_TRUE(run("start_listen").ok);
  const size_t seen = heard_warm_up(plugin, *app);
  ASSERT_GT(seen, 0u);
  auto held = [&] { return run("held_changes").value["changes"].size(); };
  const size_t held_before = held();

  size_t announced = seen;
  // Each owner leaves by itself when the next takes over: one ended by us
  // would empty the clipboard first.
  std::vector<Child> copiers;
  int round = 0;
  for (const auto& [hint, secret] : kHints) {
    const std::string name = "hint " + std::to_string(++round);
    const std::string asked = dir.path + "/asked-" + std::to_string(round);
    owner_in({{"x-kde-passwordManagerHint", hint}, {"UTF8_STRING", "hunter2"}, {"text/html", "<b>hunter2</b>"}}, false,
             {}, false, {"--log", asked});
    // The next copy only once the listener is through with this one: asked
    // after it took over, this owner's mark would come from the next owner.
    ASSERT_TRUE(wait_until([&] { return read_file(asked).find("x-kde-passwordManagerHint") != std::string::npos; }, 5s))
        << name;
    if (!secret) ASSERT_TRUE(app->wait_count(CLIPBOARD_UPDATE_EVENT, announced + 1, 5s)) << name;
    // A copy after it tells when the listener is through with it.
    const std::string file = dir.path + "/after-" + std::to_string(round);
    write_file(file, "<p>after the <b>" + name + "</b> one</p>");
    const unsigned long before = selection_owner();
    copiers.emplace_back(std::vector<std::string>{"xclip", "-quiet", "-selection", "clipboard", "-t", "text/html", "-i", file},
                         false);
    wait_for_owner_change(before);
    announced += secret ? 1 : 2;
    ASSERT_TRUE(app->wait_count(CLIPBOARD_UPDATE_EVENT, announced, 5s)) << name;
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(app->count(CLIPBOARD_UPDATE_EVENT), announced) << name;
    EXPECT_EQ(held(), held_before + (announced - seen)) << name;
    // A marked copy's owner was asked for its targets and its mark, nothing else.
    const std::string requests = read_file(asked);
    EXPECT_EQ(requests.find("UTF8_STRING") == std::string::npos, secret) << name << ": " << requests;
    EXPECT_EQ(requests.find("text/html") == std::string::npos, secret) << name << ": " << requests;
    if (!secret) {
      const auto seq = app->payloads(CLIPBOARD_UPDATE_EVENT)[announced - 2]["seq"];
      EXPECT_EQ(run("read_text", {{"seq", seq}}).value, "hunter2");
    }
    // The HTML alone is held with the text of its markup.
    const auto seq = app->payloads(CLIPBOARD_UPDATE_EVENT).back()["seq"];
    EXPECT_EQ(run("has_text", {{"seq", seq}}).value, true) << name;
    EXPECT_EQ(run("read_text", {{"seq", seq}}).value, "after the " + name + " one") << name;
    EXPECT_EQ(run("read_html", {{"seq", seq}}).value, "<p>after the <b>" + name + "</b> one</p>") << name;
  }
}

TEST_F(X11Clipboard, AMarkedContentIsToldAndNeverReadOnEitherSelection) {
  struct Case {
    const char* selection;
    std::string hint;
    bool marked;
  } cases[] = {
      {"clipboard", "Secret\n", true},
      {"clipboard", "public", false},
      {"primary", utf16le("SECRET", true), true},
      {"primary", "public", false},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.selection) + " " + (c.marked ? "marked" : "not marked");
    const std::string asked = dir.path + "/asked-" + name;
    std::vector<std::string> flags{"--log", asked};
    if (std::string(c.selection) == "primary") flags.push_back("--primary");
    owner_in({{"x-kde-passwordManagerHint", c.hint}, {"UTF8_STRING", "hunter2"}}, false, {}, false, flags);
    EXPECT_EQ(run("is_marked", {{"selection", c.selection}}).value, c.marked) << name;
    if (std::string(c.selection) == "clipboard") {
      auto text = run("read_text");
      if (c.marked) EXPECT_EQ(text.error, "Get text error, code = OSError(13): Permission denied") << name;
      else EXPECT_EQ(text.value, "hunter2") << name;
    }
    const std::string requests = read_file(asked);
    const bool read_back = !c.marked && std::string(c.selection) == "clipboard";
    EXPECT_EQ(requests.find("UTF8_STRING") != std::string::npos, read_back) << name << ": " << requests;
    EXPECT_NE(requests.find("x-kde-passwordManagerHint"), std::string::npos) << name << ": " << requests;
  }
  EXPECT_EQ(run("is_marked", {{"selection", "secondary"}}).error,
            "unknown selection \"secondary\": \"clipboard\" or \"primary\"");
}

TEST_F(X11Clipboard, EachHeldChangeHoldsOneContentOfAnOwnerThatCopiesAgainMidRead) {
  ASSERT_TRUE(run("start_listen").ok);
  const size_t seen = heard_warm_up(plugin, *app);
  ASSERT_GT(seen, 0u);
  // An owner that ignores the request's time, as most do, answers what it
  // holds now. It copies again once it has answered the targets and what
  // came with them: no held change may take a form of each copy.
  const unsigned long before = selection_owner();
  owner_in({{"text/html", "<p>first copy</p>"}, {"UTF8_STRING", "first copy"}}, false,
           {{"text/html", "<p>second copy</p>"}, {"UTF8_STRING", "second copy"}}, true);
  wait_for_owner_change(before);
  ASSERT_TRUE(app->wait_count(CLIPBOARD_UPDATE_EVENT, seen + 1, 5s));
  std::this_thread::sleep_for(300ms);
  const auto payloads = app->payloads(CLIPBOARD_UPDATE_EVENT);
  ASSERT_GT(payloads.size(), seen);
  for (size_t k = seen; k < payloads.size(); ++k) {
    const auto seq = payloads[k]["seq"];
    const auto text = run("read_text", {{"seq", seq}}).value;
    EXPECT_EQ(run("read_html", {{"seq", seq}}).value, "<p>" + text.get<std::string>() + "</p>") << "change " << k;
  }
  EXPECT_EQ(run("read_text", {{"seq", payloads.back()["seq"]}}).value, "second copy");
}

TEST(X11ClipboardSetup, NoDisplayIsASetupError) {
  std::string error;
  clipboard::X11ClipboardOptions options;
  options.display = ":4242";
  EXPECT_EQ(clipboard::make_x11_clipboard(error, options), nullptr);
  EXPECT_EQ(error, "cannot open the X display \":4242\"");
}

}  // namespace
}  // namespace clipboard_test
