#include "webview_module.h"

#include "shell/core/app.h"
#include "shell/core/args.h"

namespace shell::modules {

namespace {

// The webview a call names (`label`, else the caller's), on the main thread.
template <class Fn>
Outcome with_webview(NativeWebviews& native, Invocation& c, Fn fn) {
  std::optional<std::string> label;
  if (auto e = read_optional_arg(c, "label", label)) return Outcome::failure(*e);
  std::string target = label.value_or(c.webview.empty() ? c.window : c.webview);
  Outcome out;
  c.app->run_on_main_sync([&] {
    auto w = c.app->window(target);
    if (!w || !native.has_webview(*w)) {
      out = Outcome::failure("webview not found: " + target);
      return;
    }
    out = fn(*w);
  });
  return out;
}

}  // namespace

shell::Plugin webview_module(std::shared_ptr<NativeWebviews> native) {
  return make_plugin(
      "webview",
      {
          {"get_all_webviews", RunOn::Task,
           [](Invocation& c) {
             Json list = Json::array();
             c.app->run_on_main_sync([&] {
               for (const auto& l : c.app->window_labels()) list.push_back(Json{{"label", l}, {"windowLabel", l}});
             });
             return Outcome::success(list);
           }},
          {"webview_position", RunOn::Task,
           [native](Invocation& c) {
             return with_webview(*native, c, [&](Window& w) {
               Point p = native->position(w);
               return Outcome::success(Json{{"x", p.x}, {"y", p.y}});
             });
           }},
          {"webview_size", RunOn::Task,
           [native](Invocation& c) {
             return with_webview(*native, c, [&](Window& w) {
               Size s = native->size(w);
               return Outcome::success(Json{{"width", s.width}, {"height", s.height}});
             });
           }},
          {"internal_toggle_devtools", RunOn::Task,
           [native](Invocation& c) {
             return with_webview(*native, c, [&](Window& w) {
               std::string error = native->toggle_devtools(w);
               return error.empty() ? Outcome::success() : Outcome::failure(error);
             });
           }},
      });
}

}  // namespace shell::modules
