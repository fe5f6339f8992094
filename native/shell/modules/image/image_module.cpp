#include "image_module.h"

#include "codec.h"
#include "shell/core/args.h"

namespace shell::modules {

namespace {

Outcome keep(ResourceTable& table, ImageOrError r) {
  if (auto* e = std::get_if<std::string>(&r)) return Outcome::failure(*e);
  return Outcome::success(table.add(std::get<std::shared_ptr<ImageResource>>(r)));
}

std::optional<std::string> read_base64(Invocation& c, const char* key, std::string& out) {
  std::string text;
  if (auto e = read_arg(c, key, text)) return e;
  auto bytes = base64_decode(text);
  if (!bytes) return args_error(c.command, key, "not base64 text");
  out = std::move(*bytes);
  return std::nullopt;
}

}  // namespace

shell::Plugin image_module(std::shared_ptr<ResourceTable> table, std::shared_ptr<ImageDecoder> decoder) {
  auto image = [table](Invocation& c, std::shared_ptr<ImageResource>& out) -> std::optional<std::string> {
    std::uint64_t rid = 0;
    if (auto e = read_arg(c, "rid", rid)) return e;
    out = table->get<ImageResource>(rid);
    if (!out) return "no image with resource id " + std::to_string(rid);
    return std::nullopt;
  };
  return make_plugin(
      "image",
      {
          {"from_bytes", RunOn::Task,
           [table, decoder](Invocation& c) {
             std::string bytes;
             if (auto e = read_base64(c, "bytes", bytes)) return Outcome::failure(*e);
             return keep(*table, decoder->decode(bytes));
           }},
          {"from_path", RunOn::Task,
           [table, decoder](Invocation& c) {
             std::string path;
             if (auto e = read_arg(c, "path", path)) return Outcome::failure(*e);
             return keep(*table, decoder->load_file(path));
           }},
          {"new", RunOn::Task,
           [table](Invocation& c) {
             std::string rgba;
             std::int64_t width = 0, height = 0;
             if (auto e = read_base64(c, "rgba", rgba)) return Outcome::failure(*e);
             if (auto e = read_arg(c, "width", width)) return Outcome::failure(*e);
             if (auto e = read_arg(c, "height", height)) return Outcome::failure(*e);
             return keep(*table, image_from_rgba(std::move(rgba), width, height));
           }},
          {"rgba", RunOn::Task,
           [image](Invocation& c) {
             std::shared_ptr<ImageResource> img;
             if (auto e = image(c, img)) return Outcome::failure(*e);
             return Outcome::success(base64_encode(img->rgba));
           }},
          {"size", RunOn::Task,
           [image](Invocation& c) {
             std::shared_ptr<ImageResource> img;
             if (auto e = image(c, img)) return Outcome::failure(*e);
             return Outcome::success(Json{{"width", img->width}, {"height", img->height}});
           }},
      });
}

}  // namespace shell::modules
