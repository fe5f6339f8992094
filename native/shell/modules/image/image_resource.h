#pragma once
// Images held for pages as resources: decoded once, kept as RGBA pixels.
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "resource_table.h"

typedef struct _GdkPixbuf GdkPixbuf;

namespace shell::modules {

class ImageResource : public Resource {
 public:
  ImageResource(int width, int height, std::string rgba) : width(width), height(height), rgba(std::move(rgba)) {}
  const int width, height;
  const std::string rgba;  // width * height * 4 bytes, rows top to bottom
};

using ImageOrError = std::variant<std::shared_ptr<ImageResource>, std::string>;

ImageOrError decode_image(std::string_view encoded);
ImageOrError load_image_file(const std::string& path);
ImageOrError image_from_rgba(std::string rgba, long long width, long long height);

// A new pixbuf over a copy of the pixels; the caller unrefs it.
GdkPixbuf* image_to_pixbuf(const ImageResource& image);

}  // namespace shell::modules
