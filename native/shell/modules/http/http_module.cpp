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

std::optional<std::string> read_headers(const shell::Invocation& call, HeaderList& out) {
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
}

Json headers_json(const HeaderList& headers) {
  Json out = Json::array();
  for (const auto& [k, v] : headers) out.push_back({utf8_lossy(k), utf8_lossy(v)});
  return out;
}

}  // namespace

shell::Plugin http_module(std::shared_ptr<ResourceTable> resources, HttpOptions options) {
  std::vector<shell::Command> commands = {
      {"fetch", shell::RunOn::Task,
       [resources, options](shell::Invocation& call) {
         auto req = std::make_shared<PreparedRequest>();
         HttpRequest& r = req->request;
         std::string url;
         if (auto e = shell::read_arg(call, "method", r.method)) return Outcome::failure(*e);
         if (auto e = shell::read_arg(call, "url", url)) return Outcome::failure(*e);
         if (auto e = read_headers(call, r.headers)) return Outcome::failure(*e);
         // The scope is checked before anything else happens with the URL.
         auto parsed = shell::scope::parse_url(url);
         if (!parsed || !shell::scope::http_url_allowed(call.scopes, url)) return Outcome::failure(refused(url));
         r.url = parsed->serialize();
         std::optional<std::string> body;
         if (auto e = shell::read_optional_arg(call, "body", body)) return Outcome::failure(*e);
         if (body) {
           auto bytes = base64_decode(*body);
           if (!bytes) return Outcome::failure(shell::args_error(call.command, "body", "not base64 text"));
           r.body = std::move(*bytes);
           r.has_body = true;
         }
         std::optional<double> connect;
         if (auto e = shell::read_optional_arg(call, "connectTimeout", connect)) return Outcome::failure(*e);
         r.connect_timeout_ms = connect && *connect > 0 ? static_cast<long>(*connect) : options.connect_timeout_ms;
         // A page may ask for a shorter limit for the whole exchange, never a longer one.
         std::optional<double> total;
         if (auto e = shell::read_optional_arg(call, "timeout", total)) return Outcome::failure(*e);
         r.total_timeout_ms = total && *total > 0 && *total < static_cast<double>(options.total_timeout_ms)
                                  ? static_cast<long>(*total)
                                  : options.total_timeout_ms;
         for (auto& c : r.method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         if (auto e = validate_request(r); !e.empty()) return Outcome::failure(e);
         return Outcome::success(resources->add(req));
       }},
      {"fetch_send", shell::RunOn::Task,
       [resources](shell::Invocation& call) {
         std::uint64_t rid = 0;
         if (auto e = shell::read_arg(call, "rid", rid)) return Outcome::failure(*e);
         auto req = resources->get<PreparedRequest>(rid);
         if (!req) return Outcome::failure("no request with id " + std::to_string(rid));
         if (!shell::scope::http_url_allowed(call.scopes, req->request.url)) return Outcome::failure(refused(req->request.url));
         if (req->sent.exchange(true)) return Outcome::failure("request " + std::to_string(rid) + " was already sent");
         try {
           HttpResponse resp = perform(req->request, req->cancelled);
           resources->close(rid);
           auto body = std::make_shared<ResponseBody>();
           body->url = resp.url;
           body->body = std::move(resp.body);
           auto body_rid = resources->add(body);
           return Outcome::success({{"status", resp.status},
                                    {"statusText", utf8_lossy(resp.status_text)},
                                    {"url", resp.url},
                                    {"headers", headers_json(resp.headers)},
                                    {"rid", body_rid}});
         } catch (const HttpError& e) {
           resources->close(rid);
           return Outcome::failure(e.what());
         }
       }},
      {"fetch_read_body", shell::RunOn::Task,
       [resources](shell::Invocation& call) {
         std::uint64_t rid = 0;
         if (auto e = shell::read_arg(call, "rid", rid)) return Outcome::failure(*e);
         auto body = resources->get<ResponseBody>(rid);
         if (!body) return Outcome::failure("no response with id " + std::to_string(rid));
         if (!shell::scope::http_url_allowed(call.scopes, body->url)) return Outcome::failure(refused(body->url));
         resources->take<ResponseBody>(rid);
         return Outcome::success(base64_encode(body->body));
       }},
      {"fetch_cancel", shell::RunOn::Task,
       [resources](shell::Invocation& call) {
         std::uint64_t rid = 0;
         if (auto e = shell::read_arg(call, "rid", rid)) return Outcome::failure(*e);
         if (auto req = resources->get<PreparedRequest>(rid)) {
           if (!shell::scope::http_url_allowed(call.scopes, req->request.url)) return Outcome::failure(refused(req->request.url));
           resources->close(rid);  // a running transfer sees the flag and stops
           return Outcome::success();
         }
         if (auto body = resources->get<ResponseBody>(rid)) {
           resources->close(rid);
           return Outcome::success();
         }
         return Outcome::failure("no request with id " + std::to_string(rid));
       }},
  };
  return shell::make_plugin("http", std::move(commands));
}

}  // namespace shell::modules
