#pragma once
// Byte and text encodings shared by the modules: binary data crosses the
// command channel as base64 text, and every text answer must be valid UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "shell/core/args.h"
#include "shell/core/utf8.h"

namespace shell::modules {

std::string base64_encode(std::string_view bytes);
// nullopt when `text` is not base64 (padding optional, white space not allowed).
std::optional<std::string> base64_decode(std::string_view text);

using shell::is_valid_utf8;
using shell::utf8_lossy;

// Argument `key` as base64 text; the body gets the bytes. Optional: absent
// or null gives nullopt.
template <bool Optional>
struct Base64Arg {
  using type = std::conditional_t<Optional, std::optional<std::string>, std::string>;
  std::string_view key;
  std::optional<std::string> read(const Invocation& call, type& out) const {
    std::optional<std::string> text;
    if constexpr (Optional) {
      if (auto e = read_optional_arg(call, key, text)) return e;
      if (!text) return std::nullopt;
    } else {
      text.emplace();
      if (auto e = read_arg(call, key, *text)) return e;
    }
    auto bytes = base64_decode(*text);
    if (!bytes) return args_error(call.command, key, "not base64 text");
    out = std::move(*bytes);
    return std::nullopt;
  }
  void declare(std::vector<ArgDecl>& out) const { out.push_back({std::string(key), "string", Optional}); }
};
inline Base64Arg<false> base64_arg(std::string_view key) { return {key}; }
inline Base64Arg<true> optional_base64_arg(std::string_view key) { return {key}; }

}  // namespace shell::modules
