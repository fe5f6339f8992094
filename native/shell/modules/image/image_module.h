#pragma once
// "image": images from encoded bytes, files or raw RGBA pixels, kept in the
// resource table (released with plugin:resources|close).
#include <memory>

#include "image_resource.h"
#include "resource_table.h"
#include "shell/core/plugin.h"

namespace shell::modules {

shell::Plugin image_module(std::shared_ptr<ResourceTable> table,
                           std::shared_ptr<ImageDecoder> decoder = platform_image_decoder());

}  // namespace shell::modules
