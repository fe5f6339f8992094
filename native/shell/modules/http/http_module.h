#pragma once
// "http": the pages' HTTP client. `fetch` prepares a request (its URL must
// match the call's scope), `fetch_send` performs it on the worker pool and
// answers the head, `fetch_read_body` the body, `fetch_cancel` stops it.
#include <memory>

#include "resource_table.h"
#include "shell/core/plugin.h"

namespace shell::modules {

struct HttpOptions {
  long connect_timeout_ms = 30000;  // when the page names none
  long total_timeout_ms = 300000;   // a whole exchange, the body included
};

shell::Plugin http_module(std::shared_ptr<ResourceTable> resources, HttpOptions options = {});

}  // namespace shell::modules
