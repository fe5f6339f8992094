#include "http_module.h"

#include <atomic>

#include "codec.h"
#include "shell/scope/checks.h"
#include "shell/scope/url.h"
#include "http_client.h"
#include "shell/core/args.h"

namespace shell::modules {

using shell::Outcome;

namespace {

class PreparedRequest : public Resource {
 public:
  HttpRequest request;
  std::atomic<bool> cancelled{false};
  std::atomic<bool> sent{false};
  void close() override { cancelled = true; }
};

class ResponseBody : public Resource {
 public:
  std::string url;
  std::string body;
};

std::string refused(const std::string& url) { return "url not allowed on the configured scope: " + url; }

Json headers_json(const HeaderList& headers) {
  Json out = Json::array();
  for (const auto& [k, v] : headers) out.push_back({utf8_lossy(k), utf8_lossy(v)});
  return out;
}

// ---- argument readers ---------------------------------------------------------

HeaderList read_headers(shell::ArgReader& in) {
  HeaderList out;
  in.read([&]() -> std::optional<std::string> {
    const shell::Invocation& call = in.call();
    Json v;
    if (auto e = shell::read_arg(call, "headers", v)) return e;
    if (v.is_null()) return std::nullopt;
    if (!v.is_array()) return shell::args_error(call.command, "headers", shell::type_mismatch_detail(v, "a sequence"));
    for (const auto& pair : v) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
        return shell::args_error(call.command, "headers", "each header must be a [name, value] pair of strings");
      out.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
    return std::nullopt;
  });
  return out;
}

// The URL read before it, as the call's scope admits it. The scope is checked
// before anything else happens with the URL.
std::string admitted_url(shell::ArgReader& in) {
  std::string out;
  in.read([&]() -> std::optional<std::string> {
    const std::string url = in.call().args["url"].get<std::string>();
    auto parsed = shell::scope::parse_url(url);
    if (!parsed || !shell::scope::http_url_allowed(in.call().scopes, url)) return refused(url);
    out = parsed->serialize();
    return std::nullopt;
  });
  return out;
}

const shell::CallScopes& scopes(shell::ArgReader& in) { return in.call().scopes; }

// ---- the command bodies ---------------------------------------------------------

Outcome fetch(ResourceTable& resources, const HttpOptions& options, std::string method, const HeaderList& headers,
              const std::string& url, const std::optional<std::string>& body, const std::optional<double>& connect,
              const std::optional<double>& total) {
  auto req = std::make_shared<PreparedRequest>();
  HttpRequest& r = req->request;
  r.method = std::move(method);
  r.headers = headers;
  r.url = url;
  if (body) {
    r.body = *body;
    r.has_body = true;
  }
  r.connect_timeout_ms = connect && *connect > 0 ? static_cast<long>(*connect) : options.connect_timeout_ms;
  // A page may ask for a shorter limit for the whole exchange, never a longer one.
  r.total_timeout_ms = total && *total > 0 && *total < static_cast<double>(options.total_timeout_ms)
                           ? static_cast<long>(*total)
                           : options.total_timeout_ms;
  for (auto& c : r.method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (auto e = validate_request(r); !e.empty()) return Outcome::failure(e);
  return Outcome::success(resources.add(req));
}

Outcome fetch_send(ResourceTable& resources, const shell::CallScopes& scopes, std::uint64_t rid) {
  auto req = resources.get<PreparedRequest>(rid);
  if (!req) return Outcome::failure("no request with id " + std::to_string(rid));
  if (!shell::scope::http_url_allowed(scopes, req->request.url)) return Outcome::failure(refused(req->request.url));
  if (req->sent.exchange(true)) return Outcome::failure("request " + std::to_string(rid) + " was already sent");
  try {
    HttpResponse resp = perform(req->request, req->cancelled);
    resources.close(rid);
    auto body = std::make_shared<ResponseBody>();
    body->url = resp.url;
    body->body = std::move(resp.body);
    auto body_rid = resources.add(body);
    return Outcome::success({{"status", resp.status},
                             {"statusText", utf8_lossy(resp.status_text)},
                             {"url", resp.url},
                             {"headers", headers_json(resp.headers)},
                             {"rid", body_rid}});
  } catch (const HttpError& e) {
    resources.close(rid);
    return Outcome::failure(e.what());
  }
}

Outcome fetch_read_body(ResourceTable& resources, const shell::CallScopes& scopes, std::uint64_t rid) {
  auto body = resources.get<ResponseBody>(rid);
  if (!body) return Outcome::failure("no response with id " + std::to_string(rid));
  if (!shell::scope::http_url_allowed(scopes, body->url)) return Outcome::failure(refused(body->url));
  resources.take<ResponseBody>(rid);
  return Outcome::success(base64_encode(body->body));
}

Outcome fetch_cancel(ResourceTable& resources, const shell::CallScopes& scopes, std::uint64_t rid) {
  if (auto req = resources.get<PreparedRequest>(rid)) {
    if (!shell::scope::http_url_allowed(scopes, req->request.url)) return Outcome::failure(refused(req->request.url));
    resources.close(rid);  // a running transfer sees the flag and stops
    return Outcome::success();
  }
  if (auto body = resources.get<ResponseBody>(rid)) {
    resources.close(rid);
    return Outcome::success();
  }
  return Outcome::failure("no request with id " + std::to_string(rid));
}

}  // namespace

shell::Plugin http_module(std::shared_ptr<ResourceTable> resources, HttpOptions options) {
  using shell::arg;
  using shell::optional_arg;
  using shell::reads;
  using shell::task_command;
  auto table = reads({}, [resources](shell::ArgReader&) -> ResourceTable& { return *resources; });
  auto settings = reads({}, [options](shell::ArgReader&) { return options; });
  auto rid = arg<std::uint64_t>("rid");
  auto call_scopes = reads({}, scopes);
  return shell::make_plugin("http", {
      // Read in this order: the page hears of a refused URL before a bad body or limit.
      task_command("fetch",
                   [](ResourceTable& t, const HttpOptions& o, std::string method, const std::string&,
                      const HeaderList& headers, const std::string& url, const std::optional<std::string>& body,
                      const std::optional<double>& connect, const std::optional<double>& total) {
                     return fetch(t, o, std::move(method), headers, url, body, connect, total);
                   },
                   table, settings, arg<std::string>("method"), arg<std::string>("url"),
                   reads({{"headers", "any", false}}, read_headers), reads({}, admitted_url),
                   optional_base64_arg("body"), optional_arg<double>("connectTimeout"),
                   optional_arg<double>("timeout")),
      task_command("fetch_send", fetch_send, table, call_scopes, rid),
      task_command("fetch_read_body", fetch_read_body, table, call_scopes, rid),
      task_command("fetch_cancel", fetch_cancel, table, call_scopes, rid),
  });
}

}  // namespace shell::modules
