#include <gtest/gtest.h>

#include <fcntl.h>

#include "codec.h"
#include "http_module.h"
#include "loopback_server.h"
#include "module_harness.h"

using namespace shell::modules;
using shell::Json;
using shell::testing::call;

namespace {

std::string respond(const SeenRequest& r) {
  if (r.path == "/status")
    return "HTTP/1.1 201 Created Here\r\nX-Trace: abc\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
  if (r.path == "/bytes") {
    std::string body("\x00\x01\xff\xfe", 4);
    return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 4\r\n"
           "Connection: close\r\n\r\n" + body;
  }
  if (r.path == "/redirect")
    return "HTTP/1.1 302 Found\r\nLocation: http://localhost:1/elsewhere\r\nContent-Length: 0\r\n"
           "Connection: close\r\n\r\n";
  if (r.path == "/echo")
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n" +
           r.body;
  return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

}  // namespace

class HttpModule : public ::testing::Test {
 protected:
  HttpModule() : server(respond) {
    // The loopback server must be reached directly, whatever proxy the machine names.
    for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) unsetenv(v);
    resources = std::make_shared<ResourceTable>();
    module = http_module(resources, {2000, 1500});
    scopes.command_allow = {Json{{"url", "http://127.0.0.1:*/*"}}};
  }
  shell::Outcome fetch(const std::string& url, Json extra = Json::object()) {
    Json args = {{"method", "POST"}, {"url", url}, {"headers", Json::array()}, {"body", nullptr}};
    args.update(extra);
    auto prepared = call(module, app, "fetch", args, scopes);
    if (!prepared.ok) return prepared;
    return call(module, app, "fetch_send", {{"rid", prepared.value}}, scopes);
  }
  std::string body_of(const shell::Outcome& head) {
    auto body = call(module, app, "fetch_read_body", {{"rid", head.value["rid"]}}, scopes);
    EXPECT_TRUE(body.ok) << body.error;
    return *base64_decode(body.value.get<std::string>());
  }

  LoopbackServer server;
  std::shared_ptr<ResourceTable> resources;
  shell::testing::HarnessApp app;
  shell::CallScopes scopes;
  shell::Plugin module;
};

TEST_F(HttpModule, AnswersStatusHeadersAndBody) {
  auto head = fetch(server.url("/status"));
  ASSERT_TRUE(head.ok) << head.error;
  EXPECT_EQ(head.value["status"], 201);
  EXPECT_EQ(head.value["statusText"], "Created Here");
  EXPECT_EQ(head.value["url"], server.url("/status"));
  EXPECT_NE(std::find(head.value["headers"].begin(), head.value["headers"].end(), Json::array({"X-Trace", "abc"})),
            head.value["headers"].end())
      << head.value["headers"].dump();
  EXPECT_EQ(body_of(head), "ok");
  EXPECT_EQ(resources->size(), 0u);  // request and body released
}

TEST_F(HttpModule, SendsAndReceivesBytes) {
  std::string payload("--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.docx\"\r\n\r\nPK\x03\x04\x00\xff\r\n--b--\r\n", 87);
  auto head = fetch(server.url("/echo"),
                    {{"headers", Json::array({Json::array({"Content-Type", "multipart/form-data; boundary=b"})})}, {"body", base64_encode(payload)}});
  ASSERT_TRUE(head.ok) << head.error;
  EXPECT_EQ(body_of(head), payload);
  auto seen = server.seen().back();
  EXPECT_NE(seen.head.find("Content-Type: multipart/form-data; boundary=b"), std::string::npos);

  auto bytes = fetch(server.url("/bytes"), {{"method", "GET"}});
  ASSERT_TRUE(bytes.ok) << bytes.error;
  EXPECT_EQ(body_of(bytes), std::string("\x00\x01\xff\xfe", 4));
}

TEST_F(HttpModule, RefusedUrlsAreNeverContacted) {
  for (std::string url : {"http://localhost:" + std::to_string(server.port()) + "/status",
                          "https://127.0.0.1:" + std::to_string(server.port()) + "/status",
                          "http://user@127.0.0.1:" + std::to_string(server.port()) + "/status",
                          std::string("file:///etc/passwd")}) {
    auto r = fetch(url);
    EXPECT_FALSE(r.ok) << url;
    EXPECT_NE(r.error.find("not allowed"), std::string::npos) << r.error;
  }
  auto r = call(module, app, "fetch",
                {{"method", "GET"}, {"url", server.url("/status")}, {"headers", Json::array()}}, {});
  EXPECT_FALSE(r.ok);  // a call without a scope admits nothing
  EXPECT_TRUE(server.seen().empty());
}

TEST_F(HttpModule, RedirectsAreAnsweredNotFollowed) {
  auto head = fetch(server.url("/redirect"));
  ASSERT_TRUE(head.ok) << head.error;
  EXPECT_EQ(head.value["status"], 302);
  EXPECT_EQ(head.value["url"], server.url("/redirect"));
  EXPECT_EQ(server.seen().size(), 1u);
}

TEST_F(HttpModule, AHungServerTimesOut) {
  auto r = fetch(server.url("/hang"));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}

TEST_F(HttpModule, APageMayShortenTheTimeLimitButNotLengthenIt) {
  // With the module's own limit of a minute, only the page's limit can end this in time.
  module = http_module(resources, {2000, 60000});
  auto r = fetch(server.url("/hang"), {{"timeout", 300}});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;

  module = http_module(resources, {2000, 1500});
  auto capped = fetch(server.url("/hang"), {{"timeout", 600000}});
  EXPECT_FALSE(capped.ok);
  EXPECT_NE(capped.error.find("timed out"), std::string::npos) << capped.error;
}

TEST_F(HttpModule, CancelStopsAPreparedRequest) {
  auto prepared = call(module, app, "fetch",
                       {{"method", "GET"}, {"url", server.url("/status")}, {"headers", Json::array()}}, scopes);
  ASSERT_TRUE(prepared.ok);
  ASSERT_TRUE(call(module, app, "fetch_cancel", {{"rid", prepared.value}}, scopes).ok);
  EXPECT_FALSE(call(module, app, "fetch_send", {{"rid", prepared.value}}, scopes).ok);
  EXPECT_TRUE(server.seen().empty());
}

TEST_F(HttpModule, RefusesRequestsThatCouldSplitHeaders) {
  auto r = call(module, app, "fetch",
                {{"method", "GET"}, {"url", server.url("/status")}, {"headers", Json::array({Json::array({"X-A", "1\r\nHost: evil"})})}}, scopes);
  EXPECT_FALSE(r.ok);
  r = call(module, app, "fetch", {{"method", "GE T"}, {"url", server.url("/")}, {"headers", Json::array()}}, scopes);
  EXPECT_FALSE(r.ok);
  r = call(module, app, "fetch", {{"method", "GET"}, {"url", server.url("/")}, {"headers", "x"}}, scopes);
  EXPECT_FALSE(r.ok);
}
