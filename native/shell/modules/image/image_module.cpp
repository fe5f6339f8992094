#include "image_module.h"

#include "codec.h"
#include "shell/core/args.h"

namespace shell::modules {

namespace {

Outcome keep(ResourceTable& table, ImageOrError r) {
  if (auto* e = std::get_if<std::string>(&r)) return Outcome::failure(*e);
  return Outcome::success(table.add(std::get<std::shared_ptr<ImageResource>>(r)));
}

}  // namespace

shell::Plugin image_module(std::shared_ptr<ResourceTable> table, std::shared_ptr<ImageDecoder> decoder) {
  auto images = reads({}, [table](ArgReader&) -> ResourceTable& { return *table; });
  auto decoding = reads({}, [decoder](ArgReader&) -> ImageDecoder& { return *decoder; });
  auto image = reads({{"rid", "number", false}}, [table](ArgReader& in) {
    std::shared_ptr<ImageResource> out;
    auto rid = in.required<std::uint64_t>("rid");
    if (!in.error()) {
      out = table->get<ImageResource>(rid);
      if (!out) in.read([&] { return std::optional<std::string>("no image with resource id " + std::to_string(rid)); });
    }
    return out;
  });
  return make_plugin("image", {
      task_command("from_bytes",
                   [](ResourceTable& t, ImageDecoder& d, const std::string& bytes) { return keep(t, d.decode(bytes)); },
                   images, decoding, base64_arg("bytes")),
      task_command("from_path",
                   [](ResourceTable& t, ImageDecoder& d, const std::string& path) { return keep(t, d.load_file(path)); },
                   images, decoding, arg<std::string>("path")),
      task_command("new",
                   [](ResourceTable& t, std::string& rgba, std::int64_t width, std::int64_t height) {
                     return keep(t, image_from_rgba(std::move(rgba), width, height));
                   },
                   images, base64_arg("rgba"), arg<std::int64_t>("width"), arg<std::int64_t>("height")),
      task_command("rgba",
                   [](const std::shared_ptr<ImageResource>& img) { return Outcome::success(base64_encode(img->rgba)); },
                   image),
      task_command("size",
                   [](const std::shared_ptr<ImageResource>& img) {
                     return Outcome::success(Json{{"width", img->width}, {"height", img->height}});
                   },
                   image),
  });
}

}  // namespace shell::modules
