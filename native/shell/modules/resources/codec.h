#pragma once
// Byte and text encodings shared by the modules: binary data crosses the
// command channel as base64 text, and every text answer must be valid UTF-8.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/core/utf8.h"

namespace shell::modules {

std::string base64_encode(std::string_view bytes);
// nullopt when `text` is not base64 (padding optional, white space not allowed).
std::optional<std::string> base64_decode(std::string_view text);

using shell::is_valid_utf8;
using shell::utf8_lossy;

}  // namespace shell::modules
