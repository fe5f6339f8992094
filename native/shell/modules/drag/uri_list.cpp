#include "uri_list.h"

#include <cstring>

namespace shell::modules {

namespace {

// Bytes a file URI's path carries as they are; every other byte is escaped.
bool kept(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c != 0 && std::strchr("-_.!~*'()/:@&=+$,", c) != nullptr);
}

}  // namespace

std::optional<std::string> file_uris(const std::vector<std::string>& paths, std::vector<std::string>& out) {
  static const char hex[] = "0123456789ABCDEF";
  for (const auto& p : paths) {
    if (p.empty() || p[0] != '/') return "not an absolute path: " + p;
    std::string uri = "file://";
    for (unsigned char c : p) {
      if (kept(c)) {
        uri += static_cast<char>(c);
      } else {
        uri += '%';
        uri += hex[c >> 4];
        uri += hex[c & 15];
      }
    }
    out.push_back(std::move(uri));
  }
  return std::nullopt;
}

}  // namespace shell::modules
