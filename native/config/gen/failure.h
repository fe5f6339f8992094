#pragma once
// How the generator refuses data: one text, naming where it broke.
#include <string>

namespace permgen {

struct Failure {
  std::string text;
};
[[noreturn]] inline void fail(const std::string& text) { throw Failure{text}; }
inline void require(bool ok, const std::string& text) {
  if (!ok) fail(text);
}

}  // namespace permgen
