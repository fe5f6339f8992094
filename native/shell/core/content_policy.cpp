#include "shell/core/content_policy.h"

namespace shell {

namespace {

// Sources with a blank or a separator would open other directives: they are dropped.
std::string source_list(const std::vector<std::string>& sources) {
  std::string out;
  for (const auto& s : sources) {
    if (s.empty() || s.find_first_of(" ;,'\"\\\t\r\n") != std::string::npos) continue;
    out += ' ';
    out += s;
  }
  return out;
}

}  // namespace

const std::vector<PolicyDirective>& page_policy_directives() {
  // "tervox:" is the pages' own scheme, "asset:" serves local files to them.
  static const std::vector<PolicyDirective> directives = {
      {"img-src", {"'self'", "tervox:", "data:", "asset:"}},
      {"media-src", {"'self'", "tervox:", "data:", "asset:", "blob:"}},
      {"font-src", {"'self'", "tervox:", "data:"}},
      // Components set inline styles; remote style sheets are not allowed.
      {"style-src", {"'self'", "tervox:", "'unsafe-inline'"}},
      {"object-src", {"'none'"}},
      {"base-uri", {"'none'"}},
      {"form-action", {"'none'"}},
      // Scripts come only with the program; nothing an answer or a copy holds can pull one in.
      {"script-src", {"'self'", "tervox:"}},
  };
  return directives;
}

std::string page_content_policy(const std::vector<std::string>& frame_sources,
                                const std::vector<std::string>& image_sources) {
  std::string policy;
  for (const auto& d : page_policy_directives()) {
    if (!policy.empty()) policy += "; ";
    policy += d.name;
    for (auto s : d.sources) {
      policy += ' ';
      policy += s;
    }
    if (d.name == "img-src") policy += source_list(image_sources);
  }
  std::string frames = source_list(frame_sources);
  policy += "; frame-src";
  policy += frames.empty() ? std::string(" 'none'") : frames;
  return policy;
}

}  // namespace shell
