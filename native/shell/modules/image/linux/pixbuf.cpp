#include "pixbuf.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

namespace shell::modules {

namespace {

ImageOrError from_pixbuf(GdkPixbuf* pb) {
  GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(pb) ? GDK_PIXBUF(g_object_ref(pb)) : gdk_pixbuf_add_alpha(pb, FALSE, 0, 0, 0);
  if (!rgba) return std::string("cannot convert the image to RGBA");
  int w = gdk_pixbuf_get_width(rgba), h = gdk_pixbuf_get_height(rgba);
  int stride = gdk_pixbuf_get_rowstride(rgba);
  const guchar* px = gdk_pixbuf_read_pixels(rgba);
  std::string out(static_cast<std::size_t>(w) * h * 4, '\0');
  for (int y = 0; y < h; ++y) std::memcpy(out.data() + static_cast<std::size_t>(y) * w * 4, px + static_cast<std::size_t>(y) * stride, static_cast<std::size_t>(w) * 4);
  g_object_unref(rgba);
  return std::make_shared<ImageResource>(w, h, std::move(out));
}

std::string message(GError* err, const char* fallback) {
  std::string m = err && err->message ? err->message : fallback;
  g_clear_error(&err);
  return m;
}

class PixbufDecoder final : public ImageDecoder {
 public:
  ImageOrError decode(std::string_view encoded) override {
    if (encoded.empty()) return std::string("cannot decode image: no bytes");
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* err = nullptr;
    bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(encoded.data()), encoded.size(), &err) &&
              gdk_pixbuf_loader_close(loader, &err);
    if (!ok) {
      gdk_pixbuf_loader_close(loader, nullptr);
      g_object_unref(loader);
      return "cannot decode image: " + message(err, "unknown format");
    }
    GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(loader);
    ImageOrError r = pb ? from_pixbuf(pb) : ImageOrError(std::string("cannot decode image: unknown format"));
    g_object_unref(loader);
    return r;
  }

  ImageOrError load_file(const std::string& path) override {
    GError* err = nullptr;
    GdkPixbuf* pb = gdk_pixbuf_new_from_file(path.c_str(), &err);
    if (!pb) return "cannot read image " + path + ": " + message(err, "unknown format");
    auto r = from_pixbuf(pb);
    g_object_unref(pb);
    return r;
  }
};

}  // namespace

std::shared_ptr<ImageDecoder> platform_image_decoder() { return std::make_shared<PixbufDecoder>(); }

GdkPixbuf* image_to_pixbuf(const ImageResource& image) {
  auto* copy = new std::string(image.rgba);
  return gdk_pixbuf_new_from_data(reinterpret_cast<const guchar*>(copy->data()), GDK_COLORSPACE_RGB, TRUE, 8,
                                  image.width, image.height, image.width * 4,
                                  [](guchar*, gpointer p) { delete static_cast<std::string*>(p); }, copy);
}

}  // namespace shell::modules
