#include <gtest/gtest.h>

#include "dialog_module.h"
#include "module_harness.h"

using namespace shell::modules;
using shell::Json;
using shell::testing::call;

namespace {

// Answers every dialog as told and keeps what it was asked to show.
struct FakeDialogs : NativeDialogs {
  bool accept = true;
  std::optional<std::vector<std::string>> paths;
  std::vector<MessageBox> boxes;
  std::vector<std::pair<FileOptions, bool>> choosers;

  bool message(shell::App&, const std::string&, const MessageBox& box) override {
    boxes.push_back(box);
    return accept;
  }
  std::optional<std::vector<std::string>> choose_files(shell::App&, const std::string&, const FileOptions& o,
                                                       bool saving) override {
    choosers.emplace_back(o, saving);
    return paths;
  }
};

class DialogTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeDialogs> native = std::make_shared<FakeDialogs>();
  shell::Plugin plugin = dialog_module(native);
  shell::testing::HarnessApp app;
};

}  // namespace

TEST_F(DialogTest, MessageBoxesShowTheirButtonsAndAnswerTheChoice) {
  struct Case {
    const char* command;
    Json args;
    bool accept;
    std::vector<std::string> buttons;
    Json answer;
  } cases[] = {
      {"message", {{"message", "Saved"}}, true, {"OK"}, nullptr},
      {"message", {{"message", "Saved"}, {"okLabel", "Fine"}, {"cancelLabel", "ignored"}}, true, {"Fine"}, nullptr},
      {"confirm", {{"message", "Delete?"}}, true, {"OK", "Cancel"}, true},
      {"confirm", {{"message", "Delete?"}, {"okLabel", "Delete"}, {"cancelLabel", "Keep"}}, false, {"Delete", "Keep"}, false},
      {"ask", {{"message", "Go on?"}}, false, {"Yes", "No"}, false},
  };
  for (const auto& c : cases) {
    native->accept = c.accept;
    auto r = call(plugin, app, c.command, c.args);
    ASSERT_TRUE(r.ok) << c.command << ": " << r.error;
    EXPECT_EQ(r.value, c.answer) << c.command << " " << c.args.dump();
    EXPECT_EQ(native->boxes.back().buttons, c.buttons) << c.command << " " << c.args.dump();
    EXPECT_EQ(native->boxes.back().question, std::string(c.command) == "ask");
  }
  // Bad options show nothing.
  EXPECT_EQ(call(plugin, app, "confirm", {{"message", 1}}).error, "message must be text");
  EXPECT_EQ(native->boxes.size(), std::size(cases));
}

TEST_F(DialogTest, FileDialogsAnswerNullOnePathOrAList) {
  struct Case {
    const char* command;
    Json args;
    std::optional<std::vector<std::string>> chosen;
    Json answer;
  } cases[] = {
      {"open", Json::object(), std::nullopt, nullptr},
      {"open", Json::object(), std::vector<std::string>{"/tmp/a.txt"}, "/tmp/a.txt"},
      {"open", {{"multiple", true}}, std::vector<std::string>{"/tmp/a", "/tmp/b"}, {"/tmp/a", "/tmp/b"}},
      {"open", {{"multiple", true}}, std::nullopt, nullptr},
      {"save", {{"multiple", true}}, std::vector<std::string>{"/tmp/out.csv"}, "/tmp/out.csv"},
      {"save", Json::object(), std::vector<std::string>{}, nullptr},
  };
  for (const auto& c : cases) {
    native->paths = c.chosen;
    auto r = call(plugin, app, c.command, c.args);
    ASSERT_TRUE(r.ok) << c.command << ": " << r.error;
    EXPECT_EQ(r.value, c.answer) << c.command << " " << c.args.dump();
    EXPECT_EQ(native->choosers.back().second, std::string(c.command) == "save");
  }
  EXPECT_EQ(call(plugin, app, "open", {{"filters", "png"}}).error, "filters must be a list of {name, extensions}");
}
