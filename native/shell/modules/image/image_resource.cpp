#include "image_resource.h"

namespace shell::modules {

ImageOrError image_from_rgba(std::string rgba, long long width, long long height) {
  if (width <= 0 || height <= 0 || width > 32768 || height > 32768)
    return std::string("image size must be between 1 and 32768 pixels each way");
  if (static_cast<long long>(rgba.size()) != width * height * 4)
    return "expected " + std::to_string(width * height * 4) + " bytes of RGBA for " + std::to_string(width) + "x" +
           std::to_string(height) + ", got " + std::to_string(rgba.size());
  return std::make_shared<ImageResource>(static_cast<int>(width), static_cast<int>(height), std::move(rgba));
}

}  // namespace shell::modules
