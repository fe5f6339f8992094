#include "plugins/ocr/ocr_plugin.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <future>
#include <thread>

#include "plugins/ocr/ocr_runner.h"
#include "plugins/window/tests/fake_shell.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path stand_ins = OCR_STAND_INS;

TEST(OcrText, InvalidUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"},  // Hebrew
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"a\xff" "b", "a\xef\xbf\xbd" "b"},
      {"\xe2\x82x", "\xef\xbf\xbdx"},             // a cut sequence is one U+FFFD
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},   // overlong
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // surrogate
      {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // above U+10FFFF
      {"end\xe2", "end\xef\xbf\xbd"},
  };
  for (auto& c : cases) EXPECT_EQ(ocr::utf8_lossy(c.in), c.out) << ::testing::PrintToString(c.in);
}

TEST(OcrText, ALineEndsAtTheFirstLineFeedElseAtACarriageReturn) {
  struct Case {
    std::string bytes;
    std::optional<std::size_t> len;
  } cases[] = {
      {"abc\n", 4}, {"abc\r\n", 5}, {"abc\rdef\n", 8}, {"abc\rdef", 4}, {"abc", std::nullopt}, {"\n", 1},
  };
  for (auto& c : cases) EXPECT_EQ(ocr::first_line_length(c.bytes), c.len) << ::testing::PrintToString(c.bytes);
}

bool reaped(int pid) {
  errno = 0;
  return ::waitpid(pid, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

struct Run {
  shell::Outcome outcome;
  int answers = 0;
  ocr::RunReport report;
};

Run run(const std::string& script, const std::string& arg = "/tmp/image.png",
        std::chrono::milliseconds timeout = 20s) {
  Run r;
  r.outcome = ocr::run_first_line(stand_ins / script, arg, timeout,
                                  [&](const shell::Outcome&) { ++r.answers; }, &r.report);
  return r;
}

TEST(OcrRunner, TheFirstEventDecidesTheAnswer) {
  struct Case {
    const char* script;
    std::string answer;
  } cases[] = {
      {"json_line.sh", "{\"content\":\"abc\",\"qr\":[]}\n"},
      {"two_qr.sh", "{\"content\":\"text\",\"qr\":[{\"content\":\"first\"},{\"content\":\"second\"}]}\n"},
      {"no_line_end.sh", "{\"content\":\"abc\"}"},
      {"crlf.sh", "abc\r\n"},
      {"cr_only.sh", "abc\r"},
      {"two_lines.sh", "first\n"},
      {"invalid_utf8.sh", "a\xef\xbf\xbd" "b\xef\xbf\xbdx\n"},
      {"stderr_first.sh", ""},
      {"no_output.sh", ""},
  };
  for (auto& c : cases) {
    auto r = run(c.script);
    EXPECT_TRUE(r.outcome.ok) << c.script << ": " << r.outcome.error;
    EXPECT_EQ(r.outcome.value, shell::Json(c.answer)) << c.script;
    EXPECT_EQ(r.answers, 1) << c.script;
    EXPECT_FALSE(r.report.timed_out) << c.script;
    EXPECT_TRUE(reaped(r.report.pid)) << c.script;
  }
}

TEST(OcrRunner, APathWithSpacesArrivesAsOneArgument) {
  auto r = run("echo_args.sh", "/tmp/my images/clip board 1.png");
  EXPECT_EQ(r.outcome.value, shell::Json("1|/tmp/my images/clip board 1.png\n"));
  auto quoted = run("echo_args.sh", "/tmp/a \"b\" $HOME; c.png");
  EXPECT_EQ(quoted.outcome.value, shell::Json("1|/tmp/a \"b\" $HOME; c.png\n"));
}

TEST(OcrRunner, ASilentProgramIsEndedWithItsChildrenAtTheTimeLimit) {
  auto pid_file = fs::temp_directory_path() / ("ocr-silent-" + std::to_string(::getpid()));
  auto r = run("silent.sh", pid_file.string(), 300ms);
  EXPECT_TRUE(r.outcome.ok);
  EXPECT_EQ(r.outcome.value, shell::Json(""));
  EXPECT_TRUE(r.report.timed_out);
  EXPECT_TRUE(WIFSIGNALED(r.report.wait_status));
  EXPECT_TRUE(reaped(r.report.pid));
  int grandchild = 0;
  std::ifstream(pid_file) >> grandchild;
  fs::remove(pid_file);
  ASSERT_GT(grandchild, 0);
  // SIGKILL lands a moment later: wait for it to be gone, or a zombie of its new parent.
  auto dead = [&] {
    std::ifstream stat("/proc/" + std::to_string(grandchild) + "/stat");
    std::string pid, comm, state;
    return !(stat >> pid >> comm >> state) || state == "Z" || state == "X";
  };
  for (int i = 0; i < 500 && !dead(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(dead());
}

TEST(OcrRunner, TheAnswerComesAtTheFirstLineWhileTheProgramStillRuns) {
  bool alive_at_answer = false;
  ocr::RunReport report;
  auto o = ocr::run_first_line(stand_ins / "line_then_linger.sh", "x", 500ms,
                               [&](const shell::Outcome& first) {
                                 EXPECT_EQ(first.value, shell::Json("line\n"));
                                 alive_at_answer = ::kill(report.pid, 0) == 0;
                               },
                               &report);
  EXPECT_EQ(o.value, shell::Json("line\n"));
  EXPECT_TRUE(alive_at_answer);
  EXPECT_TRUE(report.timed_out);
  EXPECT_TRUE(reaped(report.pid));
}

TEST(OcrRunner, AProgramThatClosesItsOutputButStaysIsEndedToo) {
  auto r = run("closes_output_and_stays.sh", "x", 300ms);
  EXPECT_EQ(r.outcome.value, shell::Json("line\n"));
  EXPECT_TRUE(r.report.timed_out);
  EXPECT_TRUE(reaped(r.report.pid));
}

TEST(OcrRunner, AMissingProgramFailsWithTheSystemsMessage) {
  auto r = run("no_such_program");
  EXPECT_FALSE(r.outcome.ok);
  EXPECT_NE(r.outcome.error.find("No such file or directory"), std::string::npos) << r.outcome.error;
  EXPECT_EQ(r.answers, 1);
}

TEST(OcrRunner, TheProgramLivesBesideTheExecutable) {
  std::string error;
  auto p = ocr::program_beside_executable(error);
  ASSERT_TRUE(p) << error;
  EXPECT_EQ(p->filename(), "ocr");
  EXPECT_EQ(p->parent_path(), fs::read_symlink("/proc/self/exe").parent_path());
}

class OcrPluginTest : public ::testing::Test {
 protected:
  fake::App app;
  fake::Answer call(shell::Plugin& plugin, shell::Json args) {
    auto c = fake::invoke(plugin, app, "system_ocr", std::move(args));
    EXPECT_TRUE(c.handled);
    auto a = fake::await(app, c);
    EXPECT_EQ(c.reply->deliveries, 1);
    return a;
  }
};

TEST_F(OcrPluginTest, ArgumentsAreReadBeforeAnythingStarts) {
  // A program that does not exist would fail to start; the argument error comes first.
  auto plugin = ocr::ocr_plugin({stand_ins / "no_such_program", 5s, 1});
  const std::string prefix = "invalid args `path` for command `system_ocr`: ";
  EXPECT_EQ(call(plugin, shell::Json::object()).error,
            prefix + "command system_ocr missing required key path");
  EXPECT_EQ(call(plugin, shell::Json{{"path", 5}}).error,
            prefix + "invalid type: integer `5`, expected a string");
  auto started = call(plugin, shell::Json{{"path", "/tmp/x.png"}});
  EXPECT_FALSE(started.ok);
  EXPECT_NE(started.error.find("No such file or directory"), std::string::npos);
}

TEST_F(OcrPluginTest, AnswersTheFirstLineAsAJsonString) {
  auto plugin = ocr::ocr_plugin({stand_ins / "json_line.sh", 5s, 2});
  auto a = call(plugin, shell::Json{{"path", "/tmp/x.png"}, {"appHandle", 1}});
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.value, shell::Json("{\"content\":\"abc\",\"qr\":[]}\n"));
  EXPECT_EQ(shell::Json::parse(a.value.get<std::string>())["content"], "abc");
  EXPECT_FALSE(fake::invoke(plugin, app, "System_ocr").handled);
}

TEST_F(OcrPluginTest, NoMoreProgramsRunAtOnceThanTheBound) {
  auto dir = fs::temp_directory_path() / ("ocr-bound-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fake::App wide;  // enough workers for every call to be in flight together
  auto plugin = ocr::ocr_plugin({stand_ins / "one_at_a_time.sh", 10s, 1});
  std::vector<fake::Call> calls;
  for (int i = 0; i < 3; ++i)
    calls.push_back(fake::invoke(plugin, wide, "system_ocr", shell::Json{{"path", dir.string()}}));
  for (auto& c : calls) EXPECT_EQ(fake::await(wide, c).value, shell::Json("alone\n"));
  fs::remove_all(dir);
}

// Twelve slow recognitions at once must leave the shared pool free for
// every other command.
TEST_F(OcrPluginTest, WaitingRecognitionsLeaveThePoolFree) {
  auto dir = fs::temp_directory_path() / ("ocr-pool-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto plugin = ocr::ocr_plugin({stand_ins / "line_then_linger.sh", 2s, 12});
  std::vector<fake::Call> calls;
  for (int i = 0; i < 12; ++i)
    calls.push_back(fake::invoke(plugin, app, "system_ocr", shell::Json{{"path", (dir / "x").string()}}));
  // Let every program start and answer its line; they linger afterwards.
  for (auto& c : calls) EXPECT_EQ(fake::await(app, c).value, shell::Json("line\n"));
  std::promise<void> ran;
  auto done = ran.get_future();
  app.pool().spawn([&] { ran.set_value(); });
  EXPECT_EQ(done.wait_for(1s), std::future_status::ready) << "a pool worker is held by a recognition";
  fs::remove_all(dir);
}

}  // namespace
