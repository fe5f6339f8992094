#pragma once
// Images held for pages as resources: decoded once, kept as RGBA pixels.
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "resource_table.h"

namespace shell::modules {

class ImageResource : public Resource {
 public:
  ImageResource(int width, int height, std::string rgba) : width(width), height(height), rgba(std::move(rgba)) {}
  const int width, height;
  const std::string rgba;  // width * height * 4 bytes, rows top to bottom
};

using ImageOrError = std::variant<std::shared_ptr<ImageResource>, std::string>;

ImageOrError image_from_rgba(std::string rgba, long long width, long long height);

// Encoded images (PNG, JPEG …) and image files, read by the platform's decoder.
class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  virtual ImageOrError decode(std::string_view encoded) = 0;
  virtual ImageOrError load_file(const std::string& path) = 0;
};

// The decoder of this platform (linux/: gdk-pixbuf).
std::shared_ptr<ImageDecoder> platform_image_decoder();

}  // namespace shell::modules
