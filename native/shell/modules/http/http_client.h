#pragma once
// One HTTP exchange over libcurl: TLS verified, redirects never followed,
// connect and total time limits, cancellable from another thread.
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace shell::modules {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;  // already checked against the scope
  HeaderList headers;
  std::string body;
  bool has_body = false;
  long connect_timeout_ms = 30000;
  long total_timeout_ms = 300000;
};

struct HttpResponse {
  long status = 0;
  std::string status_text;
  std::string url;  // the URL that answered (never a redirect target)
  HeaderList headers;
  std::string body;
};

struct HttpError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Refuses methods and headers that could split the request. Empty when valid.
std::string validate_request(const HttpRequest& request);

// Throws HttpError on transport failures, timeouts and cancellation.
HttpResponse perform(const HttpRequest& request, const std::atomic<bool>& cancelled);

}  // namespace shell::modules
