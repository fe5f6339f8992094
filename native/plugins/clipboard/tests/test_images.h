#pragma once
// Small helpers for image tests: synthetic pictures, bitmap headers, files.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plugins/clipboard/image.h"

namespace clipboard_test {

inline std::vector<std::uint8_t> bytes_of(const clipboard::Image& img) {
  return std::vector<std::uint8_t>(img.pixels.begin(), img.pixels.end());
}

inline clipboard::Image make_image(std::uint32_t w, std::uint32_t h, std::uint8_t channels, std::uint8_t depth,
                                   std::vector<std::uint8_t> pixels) {
  clipboard::Image img;
  img.width = w;
  img.height = h;
  img.channels = channels;
  img.depth = depth;
  pixels.resize(img.row_bytes() * h);
  img.pixels.assign(pixels.begin(), pixels.end());
  return img;
}

// Every byte differs from its neighbours, so a mixed-up row or channel shows.
inline clipboard::Image pattern_image(std::uint32_t w, std::uint32_t h, std::uint8_t channels, std::uint8_t depth,
                                      std::uint32_t seed = 1) {
  clipboard::Image img = make_image(w, h, channels, depth, {});
  std::uint32_t x = seed * 2654435761u;
  for (auto& b : img.pixels) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return img;
}

// A 40-byte BITMAPINFOHEADER.
inline std::string info_header(std::int32_t w, std::int32_t h, std::uint16_t bpp, std::uint32_t compression,
                               std::uint32_t colors = 0) {
  std::string s;
  auto p32 = [&](std::uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
  auto p16 = [&](std::uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); };
  p32(40);
  p32(static_cast<std::uint32_t>(w));
  p32(static_cast<std::uint32_t>(h));
  p16(1);
  p16(bpp);
  p32(compression);
  p32(0);
  p32(0);
  p32(0);
  p32(colors);
  p32(0);
  return s;
}

struct TempDir {
  std::string path;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "clipboard-test-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

inline void write_file(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace clipboard_test
