#include "webview_module.h"

#include "shell/core/app.h"
#include "shell/core/args.h"

namespace shell::modules {

namespace {

// The webview a call names (`label`, else the caller's).
std::string target_label(ArgReader& in) {
  std::optional<std::string> label;
  in.read([&] { return read_optional_arg(in.call(), "label", label); });
  const Invocation& c = in.call();
  return label.value_or(c.webview.empty() ? c.window : c.webview);
}

// Runs `fn` on that webview, on the main thread.
template <class Fn>
Outcome with_webview(NativeWebviews& native, const Invocation& c, const std::string& target, Fn fn) {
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
  auto caller = reads({}, [](ArgReader& in) -> const Invocation& { return in.call(); });
  auto target = reads({{"label", "string", true}}, target_label);
  // A command on the named webview: `fn(native, window)`.
  auto on_webview = [native, caller, target](std::string name, auto fn) {
    return task_command(
        std::move(name),
        [native, fn](const Invocation& c, const std::string& label) {
          return with_webview(*native, c, label, [&](Window& w) { return fn(*native, w); });
        },
        caller, target);
  };
  return make_plugin("webview", {
      task_command("get_all_webviews",
                   [](const Invocation& c) {
                     Json list = Json::array();
                     c.app->run_on_main_sync([&] {
                       for (const auto& l : c.app->window_labels()) list.push_back(Json{{"label", l}, {"windowLabel", l}});
                     });
                     return Outcome::success(list);
                   },
                   caller),
      on_webview("webview_position",
                 [](NativeWebviews& n, Window& w) {
                   Point p = n.position(w);
                   return Outcome::success(Json{{"x", p.x}, {"y", p.y}});
                 }),
      on_webview("webview_size",
                 [](NativeWebviews& n, Window& w) {
                   Size s = n.size(w);
                   return Outcome::success(Json{{"width", s.width}, {"height", s.height}});
                 }),
      on_webview("internal_toggle_devtools",
                 [](NativeWebviews& n, Window& w) {
                   std::string error = n.toggle_devtools(w);
                   return error.empty() ? Outcome::success() : Outcome::failure(error);
                 }),
  });
}

}  // namespace shell::modules
