#pragma once
// The content security policy of the application's own pages. Copied
// content shown in a page (HTML cards, rendered rich text) must never make
// the program reach the network, so what a page may load is listed here,
// one directive a row; a page that needs more adds its sources to its row.
// The few remote origins the program itself shows (the support page's frame,
// the about page's picture) come from its build settings.
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct PolicyDirective {
  std::string_view name;
  std::vector<std::string_view> sources;
};

// The directives in the order they are sent.
const std::vector<PolicyDirective>& page_policy_directives();
// The policy as the value of a Content-Security-Policy header. Frames may
// show only `frame_sources` (none when empty); images may come from
// `image_sources` besides the program's own.
std::string page_content_policy(const std::vector<std::string>& frame_sources = {},
                                const std::vector<std::string>& image_sources = {});

}  // namespace shell
