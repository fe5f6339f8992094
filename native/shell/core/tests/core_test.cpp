#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "shell/core/app.h"
#include "shell/core/args.h"
#include "shell/core/builder.h"
#include "shell/core/call_marks.h"
#include "shell/core/dispatch.h"
#include "shell/core/log.h"
#include "shell/core/testing/test_app.h"
#include "shell/core/worker_pool.h"

namespace {

using shell::Json;

struct Answer {
  bool ok;
  Json value;
  std::string error;
};

class RecordingReply : public shell::Reply {
 public:
  std::vector<Answer> answers;
  std::mutex mutex;
  std::condition_variable cv;
  Answer wait() {
    std::unique_lock lock(mutex);
    cv.wait(lock, [this] { return !answers.empty(); });
    return answers.front();
  }

 protected:
  void deliver(bool ok, const Json& value, const std::string& error) override {
    std::lock_guard lock(mutex);
    answers.push_back({ok, value, error});
    cv.notify_all();
  }
};

shell::Admission admit_all(std::string_view, std::string_view, std::string_view, std::string_view,
                           const shell::CallOrigin&) {
  shell::Admission a;
  a.admitted = true;
  return a;
}

TEST(Builder, AReRegisteredIdReplacesTheOldPluginAndMovesLast) {
  shell::Builder b;
  b.plugin({"a", {}, {}, {}}).plugin({"b", {}, {}, {}}).plugin({"a", {}, {}, {"new"}});
  ASSERT_EQ(b.plugins().size(), 2u);
  EXPECT_EQ(b.plugins()[0].id, "b");
  EXPECT_EQ(b.plugins()[1].id, "a");
  EXPECT_EQ(b.plugins()[1].commands, std::vector<std::string>{"new"});
}

TEST(CommandKey, ParsesOnlyThePluginForm) {
  struct Case {
    const char* key;
    bool ok;
    const char* plugin;
    const char* command;
  } cases[] = {
      {"plugin:mor-paste|paste", true, "mor-paste", "paste"},
      {"plugin:fs|write_text_file", true, "fs", "write_text_file"},
      {"plugin:|x", false, "", ""},
      {"mor-paste|paste", false, "", ""},
      {"plugin:mor-paste", false, "", ""},
  };
  for (const auto& c : cases) {
    auto k = shell::parse_command_key(c.key);
    EXPECT_EQ(k.has_value(), c.ok) << c.key;
    if (k && c.ok) {
      EXPECT_EQ(k->plugin, c.plugin);
      EXPECT_EQ(k->command, c.command);
    }
  }
}

TEST(Dispatch, RunsTasksInlineCommandsAndRefusals) {
  shell::testing::TestApp app;
  std::atomic<int> reached{0};
  auto plugin = shell::make_plugin(
      "demo", {
                  {"echo", shell::RunOn::Task,
                   [&](shell::Invocation& c) {
                     ++reached;
                     std::string v;
                     if (auto e = shell::read_arg(c, "value", v)) return shell::Outcome::failure(*e);
                     return shell::Outcome::success(v);
                   }},
                  {"now", shell::RunOn::Inline, [](shell::Invocation&) { return shell::Outcome::success(1); }},
              });
  EXPECT_EQ(plugin.commands, (std::vector<std::string>{"echo", "now"}));
  auto refuse_secret = [](std::string_view key, std::string_view p, std::string_view w, std::string_view v,
                          const shell::CallOrigin& o) {
    auto a = admit_all(key, p, w, v, o);
    if (key.find("secret") != std::string_view::npos) {
      a.admitted = false;
      a.error = "Command " + std::string(key) + " not allowed";
    }
    return a;
  };
  shell::Dispatcher d(app, refuse_secret, {plugin}, {});

  auto call = [&](const std::string& key, Json args) {
    auto r = std::make_shared<RecordingReply>();
    d.dispatch(key, std::move(args), "main", "main", {}, r);
    return r->wait();
  };
  auto a = call("plugin:demo|echo", {{"value", "hi"}});
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.value, "hi");
  a = call("plugin:demo|echo", Json::object());
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.error, "invalid args `value` for command `echo`: command echo missing required key value");
  a = call("plugin:demo|now", nullptr);
  EXPECT_EQ(a.value, 1);
  a = call("plugin:demo|Echo", Json::object());
  EXPECT_EQ(a.error, "Command Echo not found");
  a = call("plugin:other|x", Json::object());
  EXPECT_FALSE(a.ok);
  int before = reached;
  a = call("plugin:demo|secret", Json::object());
  EXPECT_EQ(a.error, "Command plugin:demo|secret not allowed");
  EXPECT_EQ(reached, before);
}

// The test program's bench joins these by call number: each call routed
// must be marked, in order, with its window and call, the body's two ends
// before its answer goes out.
std::mutex g_marks_mutex;
std::vector<std::string> g_marks;
void note_mark(shell::CallMark m, std::string_view window, std::string_view name, std::uint64_t call) {
  static const char* names[] = {"arrived", "received", "started", "answered", "sent", "emitted"};
  std::lock_guard lock(g_marks_mutex);
  g_marks.push_back(std::string(names[static_cast<int>(m)]) + " " + std::string(window) + " " + std::string(name) +
                    " " + std::to_string(call));
}

TEST(Dispatch, MarksEachCallsPathWhenTheHookIsSet) {
  shell::testing::TestApp app;
  auto plugin = shell::make_plugin(
      "demo", {
                  {"task", shell::RunOn::Task, [](shell::Invocation&) { return shell::Outcome::success(1); }},
                  {"inline", shell::RunOn::Inline, [](shell::Invocation&) { return shell::Outcome::success(2); }},
              });
  shell::Dispatcher d(app, admit_all, {plugin}, {});
  auto call = [&](const std::string& key, std::uint64_t number) {
    auto r = std::make_shared<RecordingReply>();
    shell::CallOrigin origin;
    origin.call = number;
    d.dispatch(key, Json::object(), "panel", "panel", origin, r);
    r->wait();
    std::lock_guard lock(g_marks_mutex);
    return std::exchange(g_marks, {});
  };
  using Marks = std::vector<std::string>;
  EXPECT_EQ(call("plugin:demo|task", 3), Marks{}) << "no hook, no marks";
  shell::set_call_mark_hook(note_mark);
  struct Case {
    std::string key;
    Marks marks;
  };
  for (const auto& c : std::vector<Case>{
           {"plugin:demo|task", {"received panel plugin:demo|task 7", "started panel task 7", "answered panel task 7"}},
           {"plugin:demo|inline",
            {"received panel plugin:demo|inline 7", "started panel inline 7", "answered panel inline 7"}},
           {"plugin:demo|none", {"received panel plugin:demo|none 7"}},
       })
    EXPECT_EQ(call(c.key, 7), c.marks) << c.key;
  shell::set_call_mark_hook(nullptr);
}

TEST(Reply, AnswersOnlyOnce) {
  RecordingReply r;
  r.resolve(1);
  r.reject("late");
  r.resolve(2);
  ASSERT_EQ(r.answers.size(), 1u);
  EXPECT_EQ(r.answers[0].value, 1);
}

TEST(Args, TypeMismatchNamesWhatWasFound) {
  shell::Invocation c;
  c.command = "show_taskbar_icon";
  struct Case {
    Json value;
    const char* found;
  } cases[] = {{"true", "string \"true\""}, {nullptr, "null"}, {1, "integer `1`"}};
  for (const auto& k : cases) {
    c.args = {{"show", k.value}};
    bool out;
    auto e = shell::read_arg(c, "show", out);
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, std::string("invalid args `show` for command `show_taskbar_icon`: invalid type: ") + k.found +
                      ", expected a boolean");
  }
}

// A typed command reads its arguments in the order the row names them; the
// first bad one is the answer and the body never runs.
TEST(Args, TypedCommandsAnswerTheFirstBadArgumentAndOnlyThenRunTheirBody) {
  int ran = 0;
  auto row = shell::task_command(
      "greet",
      [&ran](const std::string& name, bool loud, std::uint64_t times) {
        ++ran;
        return shell::Outcome::success(name + (loud ? "!" : ".") + std::to_string(times));
      },
      shell::arg<std::string>("name"), shell::optional_arg("loud", false), shell::arg<std::uint64_t>("times"));
  EXPECT_EQ(row.run, shell::RunOn::Task);
  struct Case {
    Json args;
    std::string answer;  // the value, or the error
  } cases[] = {
      {{{"name", "Dana"}, {"times", 2}}, "Dana.2"},
      {{{"name", "Dana"}, {"loud", true}, {"times", 2}}, "Dana!2"},
      {{{"name", "Dana"}, {"loud", nullptr}, {"times", 2}}, "Dana.2"},
      {{{"times", 2}}, "invalid args `name` for command `greet`: command greet missing required key name"},
      // Two bad arguments: the first in the row's order answers.
      {{{"name", 1}, {"loud", "yes"}},
       "invalid args `name` for command `greet`: invalid type: integer `1`, expected a string"},
      {{{"name", "Dana"}, {"loud", "yes"}},
       "invalid args `loud` for command `greet`: invalid type: string \"yes\", expected a boolean"},
      {{{"name", "Dana"}, {"times", -1}},
       "invalid args `times` for command `greet`: invalid type: integer `-1`, expected u64"},
  };
  for (const auto& c : cases) {
    shell::Invocation call;
    call.command = "greet";
    call.args = c.args;
    const int before = ran;
    auto o = row.body(call);
    EXPECT_EQ(o.ok ? o.value.get<std::string>() : o.error, c.answer) << c.args.dump();
    EXPECT_EQ(ran - before, o.ok ? 1 : 0) << c.args.dump();
  }
}

TEST(Args, TypedBodiesRunOnlyWhenEveryArgumentReads) {
  int ran = 0;
  auto body = shell::takes(
      [&](shell::Invocation&, const std::string& text, const std::optional<bool>& flag, const Json& options) {
        ++ran;
        return shell::Outcome::success(Json{{"text", text}, {"flag", flag.value_or(false)}, {"options", options}});
      },
      shell::arg<std::string>("text"), shell::optional_arg<bool>("flag"), shell::options_arg("options"));
  shell::Invocation c;
  c.command = "demo";
  struct Case {
    Json args;
    Json value;         // when it runs
    const char* error;  // when it does not
  } cases[] = {
      {{{"text", "a"}}, {{"text", "a"}, {"flag", false}, {"options", Json::object()}}, nullptr},
      {{{"text", "a"}, {"flag", nullptr}, {"options", nullptr}}, {{"text", "a"}, {"flag", false}, {"options", Json::object()}}, nullptr},
      {{{"text", "a"}, {"flag", true}, {"options", {{"k", 1}}}}, {{"text", "a"}, {"flag", true}, {"options", {{"k", 1}}}}, nullptr},
      // The first bad argument in the body's order answers.
      {{{"flag", 1}, {"options", 2}}, nullptr, "invalid args `text` for command `demo`: command demo missing required key text"},
      {{{"text", "a"}, {"flag", 1}, {"options", 2}}, nullptr,
       "invalid args `flag` for command `demo`: invalid type: integer `1`, expected a boolean"},
      {{{"text", "a"}, {"options", "x"}}, nullptr, "options must be an object"},
  };
  for (const auto& k : cases) {
    c.args = k.args;
    int before = ran;
    auto o = body(c);
    EXPECT_EQ(o.ok, k.error == nullptr) << k.args.dump();
    if (k.error) {
      EXPECT_EQ(o.error, k.error);
      EXPECT_EQ(ran, before) << "ran with a bad argument: " << k.args.dump();
    } else {
      EXPECT_EQ(o.value, k.value);
    }
  }
}

TEST(NativeLog, LineFormat) {
  std::time_t t = 1765767845;  // 2025-12-15 03:04:05 UTC
  EXPECT_EQ(shell::format_log_line(t, "shell::dispatch", shell::LogLevel::Warn, "hello"),
            "[2025-12-15][03:04:05][shell::dispatch][WARN] hello");
}

TEST(NativeLog, FileLargerThanTheLimitIsStartedAfresh) {
  auto dir = std::filesystem::temp_directory_path() / ("tervox-log-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (std::uintmax_t size : {40000u, 40001u}) {
    auto file = dir / "app.log";
    {
      std::ofstream f(file, std::ios::trunc);
      f << std::string(size, 'x');
    }
    ASSERT_TRUE(shell::start_native_log(file, nullptr).empty());
    shell::log_info("test", "record");
    shell::stop_native_log();
    auto now = std::filesystem::file_size(file);
    if (size == 40000u)
      EXPECT_GT(now, 40000u) << "kept and appended to";
    else
      EXPECT_LT(now, 1000u) << "deleted and started afresh";
  }
  std::filesystem::remove_all(dir);
}

TEST(NativeLog, LongMessagesAreCutWithACountOfWhatWasDropped) {
  const std::string hebrew = "\xD7\xA9";  // one two-byte character
  struct Case {
    std::string message;
    std::size_t limit;
    std::string expected;
  } cases[] = {
      {"", 4, ""},
      {"abcd", 4, "abcd"},
      {"abcde", 4, "abcd\xE2\x80\xA6 [1 bytes dropped]"},
      // A cut inside a character keeps the whole character out.
      {"ab" + hebrew + "cd", 3, "ab\xE2\x80\xA6 [4 bytes dropped]"},
      {"ab" + hebrew + "cd", 4, "ab" + hebrew + "\xE2\x80\xA6 [2 bytes dropped]"},
      {std::string(1 << 20, 'x'), 8, "xxxxxxxx\xE2\x80\xA6 [1048568 bytes dropped]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::cap_log_message(c.message, c.limit), c.expected) << c.message.substr(0, 16) << " / " << c.limit;
  }
}

TEST(NativeLog, OneHugeRecordCannotPushTheFilePastItsSizeRule) {
  auto dir = std::filesystem::temp_directory_path() / ("tervox-log-cap-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto file = dir / "app.log";
  std::string seen;
  ASSERT_TRUE(shell::start_native_log(file, [&](shell::LogLevel, const std::string&, const std::string& m) { seen = m; })
                  .empty());
  shell::log_warn("shell::dispatch", "unknown command " + std::string(1 << 20, 'A'));
  shell::stop_native_log();
  EXPECT_LT(std::filesystem::file_size(file), 40000u / 4);
  EXPECT_LE(seen.size(), shell::kMaxLogMessageBytes + 64) << "the windows get the capped record too";
  EXPECT_NE(seen.find("bytes dropped]"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(NativeLog, RecordsBeforeStartReachNoTarget) {
  shell::stop_native_log();
  EXPECT_FALSE(shell::native_log_started());
  shell::log_error("test", "dropped");  // must not crash or print
}

}  // namespace
