#pragma once
// Writing the embedded asset table and the default window icon as C++ source.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/assets.h"

namespace assetgen {

struct IconImage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // 4 bytes per pixel, rows top to bottom
};

// Any PNG, decoded to 8-bit RGBA. nullopt with `error` set when it cannot be read.
std::optional<IconImage> read_png_rgba(const std::string& path, std::string& error);

// `bytes` as adjacent C++ string literals, `bytes_per_line` input bytes to a line.
// Escapes are always three octal digits, so no escape can swallow the character after it.
std::string cpp_string_literal(std::string_view bytes, std::size_t bytes_per_line = 64);

// A source file that defines shell::embedded_assets() and shell::default_window_icon().
std::string emit_assets_source(const shell::AssetTable& table, const IconImage& icon,
                               std::string_view origin);

}  // namespace assetgen
