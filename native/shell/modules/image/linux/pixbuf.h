#pragma once
// Images as gdk-pixbuf holds them, for the toolkit parts of other modules.
#include "image_resource.h"

typedef struct _GdkPixbuf GdkPixbuf;

namespace shell::modules {

// A new pixbuf over a copy of the pixels; the caller unrefs it.
GdkPixbuf* image_to_pixbuf(const ImageResource& image);

}  // namespace shell::modules
