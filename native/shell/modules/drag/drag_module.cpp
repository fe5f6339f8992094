#include "drag_module.h"

#include <filesystem>

#include "shell/core/app.h"
#include "shell/core/args.h"
#include "uri_list.h"

namespace shell::modules {

shell::Plugin drag_module(std::shared_ptr<NativeDrag> native) {
  return make_plugin(
      "drag", {
                  {"start_drag", RunOn::Task,
                   takes([native](Invocation& c, const std::vector<std::string>& items, const std::string& icon) {
                     if (items.empty()) return Outcome::failure("nothing to drag");
                     std::vector<std::string> uris;
                     if (auto e = file_uris(items, uris)) return Outcome::failure(*e);
                     for (const auto& p : items) {
                       std::error_code ec;
                       if (!std::filesystem::exists(p, ec)) return Outcome::failure("no such file: " + p);
                     }
                     std::string error;
                     c.app->run_on_main_sync([&] { error = native->start(*c.app, c.window, uris, icon); });
                     return error.empty() ? Outcome::success() : Outcome::failure(error);
                   }, arg<std::vector<std::string>>("item"), arg<std::string>("icon"))},
              });
}

}  // namespace shell::modules
