#include "shell/core/page_events.h"

#include <gtest/gtest.h>

#include "shell/core/testing/test_app.h"

namespace shell {
namespace {

using testing::PromiseReply;
using testing::TestApp;

TEST(PageListeners, HearsAnEventUntilItsLastListenerGoes) {
  PageListeners page;
  auto first = page.listen("copied");
  auto second = page.listen("copied");
  auto other = page.listen("theme");
  EXPECT_NE(first, second);
  page.unlisten("copied", first);
  EXPECT_TRUE(page.hears("copied")) << "one listener is left";
  page.unlisten("copied", 12345);
  EXPECT_TRUE(page.hears("copied")) << "an unknown id takes nothing away";
  page.unlisten("copied", second);
  EXPECT_FALSE(page.hears("copied"));
  EXPECT_TRUE(page.hears("theme"));
  page.clear();
  EXPECT_FALSE(page.hears("theme"));
  EXPECT_GT(page.listen("theme"), other) << "ids are never given twice to one window";
}

struct EventModule : ::testing::Test {
  TestApp app;
  PageListeners main_page;
  Plugin module = event_module(app, [this](const std::string& label) {
    return label == "main" ? &main_page : nullptr;
  });

  Outcome call(const std::string& command, Json args, const std::string& window = "main") {
    auto reply = std::make_shared<PromiseReply>();
    auto answer = reply->future();
    auto inv = testing::invocation(module, app, command, std::move(args), {}, reply);
    inv.window = window;
    EXPECT_TRUE(module.invoke(inv)) << command;
    return answer.get();
  }
};

TEST_F(EventModule, ListensForTheCallingWindow) {
  auto id = call("listen", {{"event", "copied"}});
  ASSERT_TRUE(id.ok) << id.error;
  EXPECT_TRUE(main_page.hears("copied"));
  EXPECT_TRUE(call("unlisten", {{"event", "copied"}, {"id", id.value}}).ok);
  EXPECT_FALSE(main_page.hears("copied"));
}

TEST_F(EventModule, SendsEventsThroughTheApp) {
  EXPECT_TRUE(call("emit", {{"event", "a"}, {"payload", {{"n", 1}}}}).ok);
  EXPECT_TRUE(call("emit_to", {{"target", "main"}, {"event", "b"}}).ok);
  ASSERT_EQ(app.payloads("a").size(), 1u);
  EXPECT_EQ(app.payloads("a")[0], (Json{{"n", 1}}));
  ASSERT_EQ(app.payloads("b").size(), 1u);
  EXPECT_TRUE(app.payloads("b")[0].is_null()) << "no payload is sent as null";
}

TEST_F(EventModule, RefusesBadCalls) {
  struct Case {
    const char* command;
    Json args;
    const char* window;
    bool ok;
  } cases[] = {
      {"listen", Json::object(), "main", false},
      {"listen", {{"event", 3}}, "main", false},
      {"listen", {{"event", "x"}}, "gone", false},
      {"unlisten", {{"event", "x"}}, "main", false},
      {"unlisten", {{"event", "x"}, {"id", 1}}, "gone", true},  // nothing to take away
      {"emit", Json::object(), "main", false},
      {"emit_to", {{"event", "x"}}, "main", false},
  };
  for (const auto& c : cases) {
    auto out = call(c.command, c.args, c.window);
    EXPECT_EQ(out.ok, c.ok) << c.command << " " << c.args.dump() << " from " << c.window;
  }
  EXPECT_TRUE(app.emitted.empty());
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

const NativeEvent kCopied{"test://copied"};

TEST_F(EventModule, RefusesAPagesEmitOfAnEventNativeCodeSends) {
  for (const char* command : {"emit", "emit_to"}) {
    auto r = call(command, {{"target", "main"}, {"event", "test://copied"}, {"payload", {{"text", "forged"}}}});
    EXPECT_EQ(r.error, "event \"test://copied\" is sent only by the application itself, never by a page") << command;
  }
  EXPECT_EQ(app.count("test://copied"), 0u);
  app.emit(kCopied, Json{{"text", "real"}});
  EXPECT_EQ(app.count("test://copied"), 1u) << "native code still sends it";
}

}  // namespace
}  // namespace shell
