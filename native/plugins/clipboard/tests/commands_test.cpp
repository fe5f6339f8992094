// The commands' logic over an in-memory clipboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "fake_access.h"
#include "fake_app.h"
#include "plugins/clipboard/clipboard_plugin.h"
#include "plugins/clipboard/commands.h"
#include "plugins/clipboard/formats.h"
#include "plugins/clipboard/image.h"
#include "test_images.h"

namespace clipboard_test {
namespace {

using clipboard::ClipboardFormat;
using clipboard::Offer;
using shell::Json;
using namespace std::chrono_literals;
using namespace std::string_literals;

class ClipboardCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    board = std::make_shared<FakeClipboard>();
    app = std::make_unique<FakeApp>();
    plugin = clipboard_plugin([b = board](std::string&) { return std::make_unique<FakeAccess>(b); });
    ASSERT_EQ(plugin.setup(*app), "");
  }
  // The listener set-up started sends to the app: it ends before the app does.
  void TearDown() override {
    if (!app->state<clipboard::ClipboardState>()) return;
    call(plugin, *app, "stop_listen");
    std::unique_lock lock(board->mutex);
    board->changed.wait_for(lock, 5s, [&] { return board->watchers_running == 0; });
  }

  CallResult run(const std::string& command, Json args = Json::object()) {
    return call(plugin, *app, command, std::move(args));
  }

  std::shared_ptr<FakeClipboard> board;
  std::unique_ptr<FakeApp> app;
  shell::Plugin plugin;
};

TEST_F(ClipboardCommands, OnlyTheExactNamesAreCommands) {
  for (const char* name : {"has_text", "has_rtf", "has_html", "has_image", "has_files", "read_text", "read_rtf",
                           "read_html", "read_files", "write_text", "write_rtf", "write_html", "stop_listen",
                           "held_changes", "ack_change", "ack_changes"}) {
    EXPECT_TRUE(run(name, Json{{"value", "x"}, {"text", "x"}, {"rtf", "x"}, {"html", "x"}, {"seqs", Json::array()}}).handled) << name;
  }
  for (const char* name : {"Has_text", "has_text ", "HAS_TEXT", "read", ""}) {
    EXPECT_FALSE(run(name).handled) << name;
  }
  EXPECT_EQ(plugin.id, "mor-clipboard");
}

TEST_F(ClipboardCommands, SetupFailsWhenTheClipboardCannotBeReached) {
  auto broken = clipboard_plugin([](std::string& error) -> std::unique_ptr<clipboard::ClipboardAccess> {
    error = "cannot open the X display \":9\"";
    return nullptr;
  });
  FakeApp other;
  EXPECT_EQ(broken.setup(other), "cannot open the X display \":9\"");
  EXPECT_EQ(other.state<clipboard::ClipboardState>(), nullptr);
}

TEST_F(ClipboardCommands, ACommandBeforeSetUpFailsWithoutTouchingAnything) {
  FakeApp bare;
  auto r = call(plugin, bare, "read_text");
  EXPECT_TRUE(r.handled);
  EXPECT_EQ(r.error, "the clipboard is not set up yet; command read_text ran before it");
}

TEST_F(ClipboardCommands, ArgumentErrorsNameTheCommandAndTheFirstBadKey) {
  struct Case {
    const char* command;
    Json args;
    const char* error;
  } cases[] = {
      {"write_text", Json::object(),
       "invalid args `value` for command `write_text`: command write_text missing required key value"},
      {"write_text", Json{{"value", 5}},
       "invalid args `value` for command `write_text`: invalid type: integer `5`, expected a string"},
      {"write_rtf", Json{{"rtf", "{\\rtf1}"}},
       "invalid args `text` for command `write_rtf`: command write_rtf missing required key text"},
      {"write_html", Json{{"text", "t"}},
       "invalid args `html` for command `write_html`: command write_html missing required key html"},
      {"write_files", Json{{"value", "/tmp/a"}},
       "invalid args `value` for command `write_files`: invalid type: string \"/tmp/a\", expected a sequence"},
      {"write_files", Json{{"value", Json::array({"/a", 1})}},
       "invalid args `value` for command `write_files`: invalid type: integer `1`, expected a string"},
      {"write_image", Json{{"value", nullptr}},
       "invalid args `value` for command `write_image`: invalid type: null, expected a string"},
      {"read_image", Json::object(),
       "invalid args `path` for command `read_image`: command read_image missing required key path"},
  };
  board->set({{ClipboardFormat::Text, "kept"}});
  const unsigned before = board->changes;
  for (const auto& c : cases) {
    auto r = run(c.command, c.args);
    EXPECT_FALSE(r.ok) << c.command;
    EXPECT_EQ(r.error, c.error);
  }
  EXPECT_EQ(board->changes, before);
  EXPECT_EQ(run("read_text").value, "kept");
}

TEST_F(ClipboardCommands, EachWriteLeavesTheKindsReadersExpect) {
  std::string png_file = std::filesystem::temp_directory_path() / ("clipboard-kinds-" + std::to_string(getpid()) + ".png");
  std::string png;
  ASSERT_FALSE(clipboard::encode_png(pattern_image(3, 2, 3, 8), png));
  write_file(png_file, png);
  struct Case {
    const char* command;
    Json args;
    bool text, rtf, html, image, files;
  } cases[] = {
      {"write_text", {{"value", "plain"}}, true, false, false, false, false},
      {"write_text", {{"value", ""}}, true, false, false, false, false},
      {"write_rtf", {{"text", "t"}, {"rtf", "{\\rtf1 t}"}}, true, true, false, false, false},
      {"write_rtf", {{"text", "t"}, {"rtf", ""}}, true, false, false, false, false},
      {"write_html", {{"text", "t"}, {"html", "<b>t</b>"}}, true, false, true, false, false},
      {"write_html", {{"text", "t"}, {"html", ""}}, true, false, false, false, false},
      {"write_files", {{"value", {"/tmp/a", "/tmp/b"}}}, false, false, false, false, true},
      {"write_image", {{"value", png_file}}, false, false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
    auto w = run(c.command, c.args);
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_EQ(w.value, nullptr);
    // Keys a command does not name are ignored.
    EXPECT_EQ(run("has_text", {{"stray", 1}}).value, c.text);
    EXPECT_EQ(run("has_rtf").value, c.rtf);
    EXPECT_EQ(run("has_html").value, c.html);
    EXPECT_EQ(run("has_image").value, c.image);
    EXPECT_EQ(run("has_files").value, c.files);
  }
  std::filesystem::remove(png_file);
}

TEST_F(ClipboardCommands, WritesPutTheirFormatsInOrder) {
  ASSERT_TRUE(run("write_rtf", {{"text", "t"}, {"rtf", "r"}}).ok);
  ASSERT_EQ(board->offers.size(), 2u);
  EXPECT_EQ(board->offers[0].format, ClipboardFormat::Rtf);
  EXPECT_EQ(board->offers[1].bytes, "t");
  ASSERT_TRUE(run("write_html", {{"text", "t"}, {"html", "<i>h</i>"}}).ok);
  EXPECT_EQ(board->offers[0].format, ClipboardFormat::Text);
  EXPECT_EQ(board->offers[1].bytes, "<i>h</i>");  // no description header added
  EXPECT_EQ(run("read_html").value, "<i>h</i>");
}

TEST_F(ClipboardCommands, ReadsApplyTheTextRules) {
  board->set({{ClipboardFormat::Text, "before\0after"s},
              {ClipboardFormat::Rtf, "{\\rtf1 \xFF}\0"s},
              {ClipboardFormat::Html, "Version:0.9\r\nStartHTML:39\r\nEndHTML:53\r\n<html>x</html>trailer"},
              {ClipboardFormat::Files, "file:///tmp/a%20b\r\nfile:///x/file:///y\r\n"}});
  EXPECT_EQ(run("read_text").value, "before");
  EXPECT_EQ(run("read_rtf").value, "{\\rtf1 \xEF\xBF\xBD}");
  EXPECT_EQ(run("read_html").value, "<html>x</html>");
  EXPECT_EQ(run("read_files").value, Json::array({"/tmp/a b", "/x/file:///y"}));

  // The NUL that ends LibreOffice's HTML (and C strings), in UTF-8 or UTF-16.
  board->set({{ClipboardFormat::Html, "<p>x</p>\0"s}});
  EXPECT_EQ(run("read_html").value, "<p>x</p>");
  board->set({{ClipboardFormat::Html, "\xFF\xFE<\0p\0>\0x\0\0\0"s}});
  EXPECT_EQ(run("read_html").value, "<p>x");

  board->set({{ClipboardFormat::Html, "StartHTML:50\r\nEndHTML:10\r\n<p>"}});
  EXPECT_EQ(run("read_html").error, "Get html error");
  // Not UTF-8 and not labelled: read as windows-1252, as browsers do.
  board->set({{ClipboardFormat::Html, "<p>\xFF</p>"}});
  EXPECT_EQ(run("read_html").value, "<p>\xC3\xBF</p>");
  board->set({{ClipboardFormat::Html, "<meta charset=gb18030><p>\xFF</p>"}});
  EXPECT_EQ(run("read_html").error, "Get html error");
  // Entries that name no local file are refused; nothing left fails the read.
  board->set({{ClipboardFormat::Files, "file://otherhost/x\r\nrelative.txt\r\n"}});
  EXPECT_EQ(run("read_files").error, "Get files error, code = OSError(22): Invalid argument");
  board->set({{ClipboardFormat::Files, "file://otherhost/x\r\nFILE:/tmp/y\r\n"}});
  EXPECT_EQ(run("read_files").value, Json::array({"/tmp/y"}));
}

TEST_F(ClipboardCommands, ReadFailuresCarryTheSystemErrorText) {
  board->set({{ClipboardFormat::Png, "x"}});
  struct Case {
    const char* command;
    const char* error;
  } cases[] = {
      {"read_text", "Get text error, code = OSError(61): No data available"},
      {"read_rtf", "Get buffer error, code = OSError(61): No data available"},
      {"read_html", "Get buffer error, code = OSError(61): No data available"},
      {"read_files", "Get files error, code = OSError(61): No data available"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.command).error, c.error);
  board->fail_reads = 110;
  EXPECT_EQ(run("read_text").error, "Get text error, code = OSError(110): Connection timed out");
  TempDir dir;
  EXPECT_EQ(run("read_image", {{"path", dir.path}}).error,
            "Get buffer error, code = OSError(110): Connection timed out");
}

TEST_F(ClipboardCommands, WriteFailuresCarryTheSystemErrorText) {
  board->fail_writes = 16;
  EXPECT_EQ(run("write_text", {{"value", "x"}}).error, "set text error, code = OSError(16): Device or resource busy");
  EXPECT_EQ(run("write_rtf", {{"text", "x"}, {"rtf", "r"}}).error,
            "Open clipboard error, code = OSError(16): Device or resource busy");
  EXPECT_EQ(run("write_files", {{"value", {"/a"}}}).error,
            "Open clipboard error, code = OSError(16): Device or resource busy");
}

TEST_F(ClipboardCommands, AnEmptyFileListFailsAndKeepsTheClipboard) {
  board->set({{ClipboardFormat::Text, "kept"}});
  auto r = run("write_files", {{"value", Json::array()}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.rfind("set files error, code = ", 0), 0u) << r.error;
  EXPECT_EQ(run("read_text").value, "kept");
  EXPECT_EQ(run("has_files").value, false);
}

TEST_F(ClipboardCommands, ATaskFailingInsideTheLockIsReportedOnceThenTheClipboardWorksAgain) {
  TempDir dir;
  for (auto [command, args] : std::vector<std::pair<const char*, Json>>{
           {"read_text", {}}, {"read_rtf", {}}, {"read_html", {}}, {"read_files", {}},
           {"read_image", {{"path", dir.path}}}, {"write_text", {{"value", "v"}}},
           {"write_rtf", {{"text", "t"}, {"rtf", "r"}}}, {"write_html", {{"text", "t"}, {"html", "h"}}},
           {"write_files", {{"value", {"/a"}}}}, {"has_text", {}}, {"has_image", {}}}) {
    board->set({{ClipboardFormat::Text, "x"}});
    board->throw_on_read = true;
    EXPECT_EQ(run("read_text").error, "read blew up");
    board->throw_on_read = false;
    if (args.is_null()) args = Json::object();
    EXPECT_EQ(run(command, args).error, "poisoned lock: another task failed inside") << command;
    EXPECT_EQ(board->offers[0].bytes, "x") << command << " touched the clipboard while refused";
    // The one refusal recovered the lock; the listener's lock was never involved.
    EXPECT_TRUE(run("read_text").ok) << command;
    EXPECT_TRUE(run("stop_listen").ok);
  }
  auto later = run("write_text", {{"value", "after"}});
  EXPECT_TRUE(later.ok) << later.error;
  EXPECT_EQ(run("read_text").value, "after");
}

TEST_F(ClipboardCommands, ConcurrentCallsAllComplete) {
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&, i] {
      auto r = i % 2 ? run("has_text") : run("write_text", {{"value", std::to_string(i)}});
      ok += r.ok;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok, 16);
}

// ---- images ----

class ImageCommands : public ClipboardCommands {
 protected:
  std::string png_of(const clipboard::Image& img) {
    std::string png;
    EXPECT_FALSE(clipboard::encode_png(img, png));
    return png;
  }
  TempDir dir;
};

TEST_F(ImageCommands, ReadImageSavesTheFullImageUnderItsContentName) {
  const auto img = pattern_image(40, 25, 4, 8);
  board->set({{ClipboardFormat::Png, png_of(img)}});
  const std::string folder = dir.path + "/images/deeper";
  auto r = run("read_image", {{"path", folder}});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value["width"], 40);
  EXPECT_EQ(r.value["height"], 25);
  const std::string path = r.value["image"];
  EXPECT_EQ(path.rfind(folder + "/", 0), 0u);
  EXPECT_EQ(path.substr(path.size() - 4), ".png");
  auto saved = clipboard::decode_by_signature(read_file(path));
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.value->pixels, img.pixels);
  // The name is the hash of the pixels saved.
  EXPECT_EQ(path, folder + "/" + clipboard::image_file_name(clipboard::content_hash(*saved.value)));

  // Same image again: same file, still one file.
  EXPECT_EQ(run("read_image", {{"path", folder + "/"}}).value["image"], path);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(ImageCommands, AnImageWrittenBackAndReadAgainKeepsItsName) {
  // A write puts 8-bit RGBA whatever the file held; reading that back must
  // name the same file, or a paste from the history turns into a new entry.
  const struct {
    std::uint8_t channels, depth;
  } cases[] = {{4, 8}, {3, 8}, {2, 8}, {1, 8}, {1, 16}, {4, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.channels) << " channels, " << int(c.depth) << " bits");
    board->set({{ClipboardFormat::Png, png_of(pattern_image(9, 7, c.channels, c.depth))}});
    auto first = run("read_image", {{"path", dir.path}});
    ASSERT_TRUE(first.ok) << first.error;
    const std::string saved = first.value["image"];
    ASSERT_TRUE(run("write_image", {{"value", saved}}).ok);
    board->set({{ClipboardFormat::Png, board->offers[0].bytes}});
    EXPECT_EQ(run("read_image", {{"path", dir.path}}).value["image"], saved);
  }
}

TEST_F(ImageCommands, ImagesWithEqualThumbnailsGetTheirOwnFiles) {
  // Two pictures that differ in one pixel reduce to the same 1x1 thumbnail.
  auto a = pattern_image(12, 12, 3, 8);
  auto b = a;
  b.pixels[0] ^= 1;
  ASSERT_EQ(clipboard::area_average(a, clipboard::thumbnail_size(12, 12)).pixels,
            clipboard::area_average(b, clipboard::thumbnail_size(12, 12)).pixels);
  board->set({{ClipboardFormat::Png, png_of(a)}});
  const std::string first = run("read_image", {{"path", dir.path}}).value["image"];
  board->set({{ClipboardFormat::Png, png_of(b)}});
  const std::string second = run("read_image", {{"path", dir.path}}).value["image"];
  EXPECT_NE(first, second);
  EXPECT_EQ(clipboard::decode_by_signature(read_file(first)).value->pixels, a.pixels);
}

TEST_F(ImageCommands, SixteenBitPicturesThatDifferBelowEightBitsGetTheirOwnFiles) {
  auto a = pattern_image(20, 10, 3, 16);
  auto b = a;
  b.pixels[0] ^= 0x01;  // the low byte of the first sample, in the machine's order
  ASSERT_EQ(clipboard::to_rgba8(a).pixels, clipboard::to_rgba8(b).pixels);
  std::string files[2];
  const clipboard::Image* pictures[2] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    board->set({{ClipboardFormat::Png, png_of(*pictures[i])}});
    auto r = run("read_image", {{"path", dir.path}});
    ASSERT_TRUE(r.ok) << r.error;
    files[i] = r.value["image"];
  }
  EXPECT_NE(files[0], files[1]);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(clipboard::decode_by_signature(read_file(files[i])).value->pixels, pictures[i]->pixels);
}

// Rows stored before keep files named by the rules of then: the same picture
// coming back is that file again, never a second one; another picture that
// an old rule gave the same name gets its own.
TEST_F(ImageCommands, APictureSavedUnderAnEarlierNameIsFoundAgain) {
  const auto deep = pattern_image(16, 9, 4, 16);
  auto deep_low = deep;
  deep_low.pixels[0] ^= 0x01;
  const auto rgb = pattern_image(16, 9, 3, 8);
  const struct {
    const char* rule;
    const clipboard::Image* saved;   // what the old file holds
    const clipboard::Image* copied;  // what comes back
    std::uint64_t old_name;
    bool same;
  } cases[] = {
      {"hash of the PNG bytes", &rgb, &rgb, clipboard::png_content_hash(png_of(rgb)), true},
      {"8-bit RGBA pixels of a 16-bit picture", &deep, &deep, clipboard::rgba8_content_hash(deep), true},
      {"8-bit RGBA pixels, another 16-bit picture", &deep, &deep_low, clipboard::rgba8_content_hash(deep), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    TempDir folder;
    const std::string old_file = folder.path + "/" + clipboard::image_file_name(c.old_name);
    write_file(old_file, png_of(*c.saved));
    board->set({{ClipboardFormat::Png, png_of(*c.copied)}});
    auto r = run("read_image", {{"path", folder.path}});
    ASSERT_TRUE(r.ok) << r.error;
    const std::string file = r.value["image"];
    EXPECT_EQ(file == old_file, c.same) << file;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path), {}), c.same ? 1 : 2);
    EXPECT_EQ(clipboard::decode_by_signature(read_file(file)).value->pixels, c.copied->pixels);
    EXPECT_EQ(clipboard::decode_by_signature(read_file(old_file)).value->pixels, c.saved->pixels);
  }
}

TEST_F(ImageCommands, APictureWrittenFromAFileOfAnyNameIsThatFileWhenReadBack) {
  const std::string old_file = dir.path + "/1234.png";
  write_file(old_file, png_of(pattern_image(8, 6, 3, 16)));
  ASSERT_TRUE(run("write_image", {{"value", old_file}}).ok);
  board->set({{ClipboardFormat::Png, board->offers[0].bytes}});
  auto r = run("read_image", {{"path", dir.path + "/"}});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, (Json{{"width", 8}, {"height", 6}, {"image", old_file}}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
  // Read into another folder, it is saved there as any picture is.
  TempDir other;
  auto elsewhere = run("read_image", {{"path", other.path}});
  ASSERT_TRUE(elsewhere.ok) << elsewhere.error;
  EXPECT_EQ(std::string(elsewhere.value["image"]).rfind(other.path + "/", 0), 0u);
}

TEST_F(ImageCommands, SourcesAndTheirFailures) {
  // PNG wins over a bitmap.
  board->set({{ClipboardFormat::Png, png_of(pattern_image(7, 3, 4, 8))},
              {ClipboardFormat::Bitmap, clipboard::encode_bmp(pattern_image(2, 2, 4, 8))}});
  EXPECT_EQ(run("read_image", {{"path", dir.path}}).value["width"], 7);
  // A bitmap alone, bare or as a file.
  auto bmp = clipboard::encode_bmp(pattern_image(5, 4, 4, 8));
  board->set({{ClipboardFormat::Bitmap, bmp.substr(14)}});
  EXPECT_EQ(run("read_image", {{"path", dir.path}}).value["height"], 4);

  board->set({{ClipboardFormat::Png, "not a picture"}});
  EXPECT_EQ(run("read_image", {{"path", dir.path}}).error, "The image format could not be determined");

  board->set({{ClipboardFormat::Text, "no image"}});
  const std::string fresh = dir.path + "/fresh";
  EXPECT_EQ(run("read_image", {{"path", fresh}}).error, "No image data in clipboard");
  EXPECT_TRUE(std::filesystem::is_directory(fresh));  // made all the same

  write_file(dir.path + "/plain", "x");
  EXPECT_EQ(run("read_image", {{"path", dir.path + "/plain"}}).error, "File exists (os error 17)");
}

TEST_F(ImageCommands, WriteImagePutsPngThenBitmapAsRgba) {
  // A 16-bit grey picture goes out as 8-bit RGBA in both forms.
  auto grey = pattern_image(6, 4, 1, 16);
  write_file(dir.path + "/grey.png", png_of(grey));
  ASSERT_TRUE(run("write_image", {{"value", dir.path + "/grey.png"}}).ok);
  ASSERT_EQ(board->offers.size(), 2u);
  EXPECT_EQ(board->offers[0].format, ClipboardFormat::Png);
  EXPECT_EQ(board->offers[1].format, ClipboardFormat::Bitmap);
  auto png = clipboard::decode_by_signature(board->offers[0].bytes);
  auto bmp = clipboard::decode_bmp(board->offers[1].bytes);
  ASSERT_TRUE(png.ok() && bmp.ok());
  EXPECT_EQ(png.value->channels, 4);
  EXPECT_EQ(png.value->pixels, clipboard::to_rgba8(grey).pixels);
  EXPECT_EQ(bmp.value->pixels, png.value->pixels);

  board->set({{ClipboardFormat::Text, "kept"}});
  EXPECT_EQ(run("write_image", {{"value", dir.path + "/none.png"}}).error, "No such file or directory (os error 2)");
  EXPECT_EQ(run("read_text").value, "kept");
}

// ---- listener ----

class Listener : public ::testing::Test {
 protected:
  void SetUp() override {
    board = std::make_shared<FakeClipboard>();
    plugin = clipboard_plugin([b = board](std::string&) { return std::make_unique<FakeAccess>(b); });
    app = new FakeApp;  // outlives the detached listener threads
    ASSERT_EQ(plugin.setup(*app), "");
  }
  void TearDown() override { call(plugin, *app, "stop_listen"); }

  bool wait_running(unsigned n) {
    std::unique_lock lock(board->mutex);
    return board->changed.wait_for(lock, 5s, [&] { return board->watchers_running == n; });
  }

  std::shared_ptr<FakeClipboard> board;
  shell::Plugin plugin;
  FakeApp* app;
};

TEST_F(Listener, RunsFromSetUpAndStartingItAgainAddsNoThread) {
  ASSERT_TRUE(wait_running(1));  // no page asked for it
  ASSERT_TRUE(call(plugin, *app, "start_listen").ok);
  ASSERT_TRUE(call(plugin, *app, "start_listen").ok);
  board->set({{ClipboardFormat::Text, "from another program"}});
  // Heard before the next copy: a listener that wakes late reads only the newer content.
  ASSERT_TRUE(app->wait_count(CLIPBOARD_UPDATE_EVENT, 1, 5s));
  ASSERT_TRUE(call(plugin, *app, "write_text", {{"value", "ours"}}).ok);  // our own writes count too
  ASSERT_TRUE(app->wait_count(CLIPBOARD_UPDATE_EVENT, 2, 5s));
  std::this_thread::sleep_for(50ms);  // room for a wrong extra event to show up
  EXPECT_EQ(app->count(CLIPBOARD_UPDATE_EVENT), 2u);
  EXPECT_EQ(board->watchers_started, 1u);
  // Each event names its change, in order, with when it was noticed and its
  // text when it holds a short text alone; stage times only when asked for.
  auto payloads = app->payloads(CLIPBOARD_UPDATE_EVENT);
  ASSERT_EQ(payloads.size(), 2u);
  for (auto& p : payloads) {
    EXPECT_TRUE(p.contains("time") && p["time"].is_number()) << p.dump();
    p.erase("time");
  }
  EXPECT_EQ(payloads[0], (Json{{"seq", 1}, {"text", "from another program"}}));
  EXPECT_EQ(payloads[1], (Json{{"seq", 2}, {"text", "ours"}}));
}

// A text longer than the start a page asks for comes as that start (never
// half a surrogate pair), its length in UTF-16 units and a digest; the whole
// is there for a call that names it until the change is written.
TEST_F(Listener, ALongTextIsReadByItsStartAndNamedWhole) {
  ASSERT_TRUE(wait_running(1));
  const std::string x40(40, 'x');
  const std::string text = "\xC3\xA9" + x40 + "\xF0\x9F\x98\x80" "end";  // 1 + 40 + 2 + 3 units
  board->set({{ClipboardFormat::Text, text}});
  ASSERT_TRUE(app->wait_count(CLIPBOARD_UPDATE_EVENT, 1, 5s));
  for (int start : {41, 42}) {
    const Json r = call(plugin, *app, "read_text", {{"seq", 1}, {"start", start}}).value;
    EXPECT_EQ(r["start"], "\xC3\xA9" + x40) << start;
    EXPECT_EQ(r["length"], 46) << start;
    EXPECT_EQ(r["digest"], call(plugin, *app, "read_text", {{"seq", 1}, {"start", 2}}).value["digest"]);
  }
  EXPECT_EQ(call(plugin, *app, "read_text", {{"seq", 1}, {"start", 43}}).value["start"], "\xC3\xA9" + x40 + "\xF0\x9F\x98\x80");
  EXPECT_EQ(call(plugin, *app, "read_text", {{"seq", 1}, {"start", 46}}).value, text);
  EXPECT_EQ(call(plugin, *app, "read_text", {{"start", 2}}).value, text);  // the clipboard now: always whole
  auto named = app->provided_text(clipboard::kChangeTextSource, 1);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(*named, text);
  EXPECT_EQ(app->provided_text(clipboard::kChangeTextSource, 2), nullptr);
  // Written, it is named no longer.
  ASSERT_TRUE(call(plugin, *app, "ack_changes", {{"seqs", {1}}}).ok);
  EXPECT_EQ(app->provided_text(clipboard::kChangeTextSource, 1), nullptr);
}

// The page acknowledges a change once its row is written; until then it
// stays, read or not, for a page that reloads to take up.
TEST_F(Listener, AChangeIsHeldUntilThePageAcknowledgesIt) {
  ASSERT_TRUE(wait_running(1));
  for (const char* text : {"one", "two", "three"}) {
    const auto before = app->count(CLIPBOARD_UPDATE_EVENT);
    board->set({{ClipboardFormat::Text, text}});
    ASSERT_TRUE(app->wait_count(CLIPBOARD_UPDATE_EVENT, before + 1, 5s));
  }
  auto held = [&] {
    std::vector<std::uint64_t> seqs;
    const Json list = call(plugin, *app, "held_changes").value["changes"];
    for (const auto& h : list) seqs.push_back(h["seq"].get<std::uint64_t>());
    return seqs;
  };
  EXPECT_EQ(held(), (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(call(plugin, *app, "read_text", {{"seq", 2}}).value, "two");
  EXPECT_EQ(held(), (std::vector<std::uint64_t>{1, 2, 3}));  // read is not written
  ASSERT_TRUE(call(plugin, *app, "ack_change", {{"seq", 2}}).ok);
  ASSERT_TRUE(call(plugin, *app, "ack_change", {{"seq", 2}}).ok);  // twice is harmless
  EXPECT_EQ(held(), (std::vector<std::uint64_t>{1, 3}));
  EXPECT_EQ(call(plugin, *app, "read_text", {{"seq", 2}}).error, "clipboard change 2 is no longer held");
  EXPECT_EQ(call(plugin, *app, "read_text", {{"seq", 1}}).value, "one");
  EXPECT_TRUE(call(plugin, *app, "held_changes").value["changes"][0]["time"].is_number());
  EXPECT_EQ(call(plugin, *app, "held_changes").value["dropped"], 0);
  // A short text alone comes with its number, from what native code holds.
  EXPECT_EQ(call(plugin, *app, "held_changes").value["changes"][0]["text"], "one");
  EXPECT_NE(call(plugin, *app, "ack_change").error, "");  // the number is required
  // A window at once; a list that is not all change numbers lets nothing go.
  for (const Json& bad : {Json{{"seqs", 1}}, Json{{"seqs", {1, -3}}}, Json{{"seqs", {1, "3"}}}, Json::object()}) {
    EXPECT_NE(call(plugin, *app, "ack_changes", bad).error, "") << bad.dump();
    EXPECT_EQ(held(), (std::vector<std::uint64_t>{1, 3})) << bad.dump();
  }
  ASSERT_TRUE(call(plugin, *app, "ack_changes", {{"seqs", {3, 1, 2}}}).ok);
  EXPECT_EQ(held(), (std::vector<std::uint64_t>{}));
}

// Each change is read from what it held, however many copies came after it.
TEST_F(Listener, ReadsOfAChangeAnswerWhatThatChangeHeld) {
  ASSERT_TRUE(wait_running(1));
  board->set({{ClipboardFormat::Text, "first"}, {ClipboardFormat::Html, "<b>first</b>"}});
  ASSERT_TRUE(app->wait_count(CLIPBOARD_UPDATE_EVENT, 1, 5s));
  board->set({{ClipboardFormat::Files, "file:///tmp/a\r\n"}});
  ASSERT_TRUE(app->wait_count(CLIPBOARD_UPDATE_EVENT, 2, 5s));
  board->set({{ClipboardFormat::Text, "third"}});
  ASSERT_TRUE(app->wait_count(CLIPBOARD_UPDATE_EVENT, 3, 5s));

  struct Case {
    const char* command;
    Json seq;
    bool ok;
    Json value;
  } cases[] = {
      {"has_html", 1, true, true},
      {"has_files", 1, true, false},
      {"read_text", 1, true, "first"},
      {"read_html", 1, true, "<b>first</b>"},
      {"has_files", 2, true, true},
      {"has_text", 2, true, false},
      {"read_files", 2, true, Json::array({"/tmp/a"})},
      {"read_text", 2, false, nullptr},  // that change held no text
      {"read_text", 3, true, "third"},
      {"read_text", nullptr, true, "third"},  // no number: the clipboard now
      {"has_text", 9, true, false},           // a change never announced
      {"read_text", 9, false, nullptr},
  };
  for (const auto& c : cases) {
    Json args = Json::object();
    if (!c.seq.is_null()) args["seq"] = c.seq;
    auto r = call(plugin, *app, c.command, args);
    EXPECT_EQ(r.ok, c.ok) << c.command << " " << c.seq << ": " << r.error;
    if (c.ok) EXPECT_EQ(r.value, c.value) << c.command << " " << c.seq;
  }
  EXPECT_EQ(call(plugin, *app, "read_text", {{"seq", 9}}).error, "clipboard change 9 is no longer held");
  EXPECT_NE(call(plugin, *app, "has_text", {{"seq", "1"}}).error, "");  // a number, or nothing
}

// One call answers for a held change what its probes and its reads would,
// form by form, and only the forms the history records of it.
TEST_F(Listener, OneReadOfAHeldChangeAnswersWhatItsProbesAndReadsWould) {
  ASSERT_TRUE(wait_running(1));
  const std::string long_text = "long " + std::string(60, 'y');
  const std::vector<std::vector<Offer>> copies = {
      {{ClipboardFormat::Text, "alone"}},
      {{ClipboardFormat::Text, "rich"}, {ClipboardFormat::Html, "<b>rich</b>"}, {ClipboardFormat::Rtf, "{\\rtf1 rich}"}},
      {{ClipboardFormat::Text, "styled"}, {ClipboardFormat::Rtf, "{\\rtf1 styled}"}},
      {{ClipboardFormat::Files, "file:///tmp/a\r\nhttp://example.com/b\r\n"}},
      {{ClipboardFormat::Png, "not decoded here"}},
      {{ClipboardFormat::Text, long_text}},
      {{ClipboardFormat::Html, "<i>markup alone</i>"}},
  };
  for (const auto& offers : copies) {
    const auto before = app->count(CLIPBOARD_UPDATE_EVENT);
    board->set(offers);
    ASSERT_TRUE(app->wait_count(CLIPBOARD_UPDATE_EVENT, before + 1, 5s));
  }
  struct Case {
    int seq;
    bool plain;
    std::set<std::string> forms;
  } cases[] = {
      {1, false, {"text"}},
      {2, false, {"text", "html"}},  // HTML before rich text, as the history picks
      {2, true, {"text"}},           // the plain text alone is kept
      {3, false, {"text", "rtf"}},
      {4, false, {"files"}},
      {5, false, {}},                // read_image saves the picture
      {6, false, {"text"}},
      {7, false, {}},                // no text: the listener gives markup its text before it holds it
  };
  const char* kinds[] = {"files", "image", "html", "rtf", "text"};
  for (const auto& c : cases) {
    const std::string at = std::to_string(c.seq) + (c.plain ? " plain" : "");
    auto r = call(plugin, *app, "read_change", {{"seq", c.seq}, {"start", 20}, {"plain", c.plain}});
    ASSERT_TRUE(r.ok) << at << ": " << r.error;
    for (const char* kind : kinds)
      EXPECT_EQ(r.value["kinds"][kind], call(plugin, *app, "has_"s + kind, {{"seq", c.seq}}).value) << at << " " << kind;
    std::set<std::string> forms;
    for (const auto& [form, value] : r.value.items()) {
      if (form == "kinds") continue;
      forms.insert(form);
      Json args{{"seq", c.seq}};
      if (form == "text") args["start"] = 20;
      EXPECT_EQ(value, call(plugin, *app, "read_" + form, args).value) << at << " " << form;
    }
    EXPECT_EQ(forms, c.forms) << at;
  }
  // A long text comes by its start, and its whole is there for a call that names it.
  EXPECT_EQ(call(plugin, *app, "read_change", {{"seq", 6}, {"start", 20}}).value["text"]["start"], long_text.substr(0, 20));
  ASSERT_NE(app->provided_text(clipboard::kChangeTextSource, 6), nullptr);
  EXPECT_EQ(*app->provided_text(clipboard::kChangeTextSource, 6), long_text);
  EXPECT_EQ(call(plugin, *app, "read_change", {{"seq", 6}}).value["text"], long_text);  // no start: whole
  EXPECT_EQ(call(plugin, *app, "read_change", {{"seq", 9}}).error, "clipboard change 9 is no longer held");
  EXPECT_NE(call(plugin, *app, "read_change").error, "");  // the number is required
}

TEST_F(Listener, StopEndsTheThreadAndStartAgainRunsANewOne) {
  ASSERT_TRUE(wait_running(1));
  ASSERT_TRUE(call(plugin, *app, "stop_listen").ok);
  ASSERT_TRUE(wait_running(0));
  EXPECT_TRUE(call(plugin, *app, "stop_listen").ok);  // nothing running: fine
  board->set({{ClipboardFormat::Text, "unheard"}});
  ASSERT_TRUE(call(plugin, *app, "start_listen").ok);
  ASSERT_TRUE(wait_running(1));
  EXPECT_EQ(board->watchers_started, 2u);
  board->set({{ClipboardFormat::Text, "heard"}});
  ASSERT_TRUE(app->wait_count(CLIPBOARD_UPDATE_EVENT, 1, 5s));
  EXPECT_EQ(app->count(CLIPBOARD_UPDATE_EVENT), 1u);
}

}  // namespace
}  // namespace clipboard_test
