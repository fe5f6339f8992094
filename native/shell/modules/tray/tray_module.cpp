#include "tray_module.h"

#include <atomic>
#include <map>
#include <mutex>

#include "image_resource.h"
#include "menu_module.h"
#include "native_tray.h"
#include "shell/core/app.h"
#include "shell/core/args.h"

namespace shell::modules {

namespace {

constexpr const char* kTrayEvent = "tray-icon-event";

// One icon. Its toolkit object lives on the main thread; the fields are
// read and written there too.
class TrayIcon final : public Resource {
 public:
  TrayIcon(App& app, std::string id, std::string window) : app_(app), id(std::move(id)), window(std::move(window)) {}

  // Shows the icon; clicks reach `self` while it lives.
  void create(const std::shared_ptr<TrayIcon>& self, const TrayIconFactory& make) {
    std::weak_ptr<TrayIcon> weak = self;
    App* app = &app_;
    native_ = make(app_, id, [weak, app](const TrayClick& click) -> std::shared_ptr<MenuNode> {
      auto me = weak.lock();
      if (!me) return nullptr;
      app->emit_to(me->window, kTrayEvent,
                   Json{{"id", me->id},
                        {"type", click.type},
                        {"button", click.button},
                        {"position", Json{{"x", click.position.x}, {"y", click.position.y}}}});
      bool open = click.type == "Click" && me->menu &&
                  (click.button == "Right" || (click.button == "Left" && me->menu_on_left));
      return open ? me->menu : nullptr;
    });
  }

  void close() override {
    std::shared_ptr<NativeTrayIcon> gone = std::move(native_);
    if (!gone) return;
    // The toolkit object goes on the main thread, with the only reference.
    if (app_.on_main_thread())
      gone.reset();
    else
      app_.run_on_main([gone = std::move(gone)] {});
  }

  NativeTrayIcon* native() const { return native_.get(); }

  const std::string id;
  const std::string window;
  std::shared_ptr<MenuNode> menu;
  bool menu_on_left = true;

 private:
  App& app_;
  std::shared_ptr<NativeTrayIcon> native_;
};

// Icons by id: at most one icon per id.
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::uint64_t> by_id;
};

std::string fresh_id() {
  static std::atomic<std::uint64_t> n{0};
  return "tray-icon-" + std::to_string(++n);
}

std::optional<std::string> menu_ref(ResourceTable& table, const Json& ref, std::shared_ptr<MenuNode>& out) {
  if (ref.is_null()) return std::nullopt;
  Json rid = ref.is_object() ? ref.value("rid", Json()) : ref.is_array() && !ref.empty() ? ref[0] : Json();
  if (!rid.is_number()) return std::string("menu must be {rid, kind}");
  out = find_menu(table, rid.get<std::uint64_t>());
  if (!out) return "no menu with resource id " + rid.dump();
  return std::nullopt;
}

std::optional<std::string> image_ref(ResourceTable& table, const Json& rid, std::shared_ptr<ImageResource>& out) {
  if (rid.is_null()) return std::nullopt;
  if (!rid.is_number()) return std::string("icon must be an image resource id");
  out = table.get<ImageResource>(rid.get<std::uint64_t>());
  if (!out) return "no image with resource id " + rid.dump();
  return std::nullopt;
}

}  // namespace

shell::Plugin tray_module(std::shared_ptr<ResourceTable> table, TrayIconFactory make_icon) {
  auto registry = std::make_shared<Registry>();

  // The icon a call names by `rid`, handed to `fn` on the main thread.
  auto on_icon = [table](auto fn) {
    return [table, fn](Invocation& c) -> Outcome {
      std::uint64_t rid = 0;
      if (auto e = read_arg(c, "rid", rid)) return Outcome::failure(*e);
      auto icon = table->get<TrayIcon>(rid);
      if (!icon) return Outcome::failure("no tray icon with resource id " + std::to_string(rid));
      Outcome out;
      c.app->run_on_main_sync([&] { out = fn(c, *icon); });
      return out;
    };
  };
  auto live = [table, registry](const std::string& id) -> std::shared_ptr<TrayIcon> {
    std::lock_guard lock(registry->mutex);
    auto it = registry->by_id.find(id);
    if (it == registry->by_id.end()) return nullptr;
    auto icon = table->get<TrayIcon>(it->second);
    if (!icon) registry->by_id.erase(it);  // released through the resource table
    return icon;
  };

  std::vector<Command> commands = {
      {"new", RunOn::Task,
       [table, registry, live, make_icon](Invocation& c) -> Outcome {
         Json o = c.args.value("options", Json::object());
         if (o.is_null()) o = Json::object();
         if (!o.is_object()) return Outcome::failure("options must be an object");
         std::string id = o.contains("id") && o["id"].is_string() ? o["id"].get<std::string>() : fresh_id();
         std::shared_ptr<MenuNode> menu;
         std::shared_ptr<ImageResource> image;
         if (auto e = menu_ref(*table, o.value("menu", Json()), menu)) return Outcome::failure(*e);
         if (auto e = image_ref(*table, o.value("icon", Json()), image)) return Outcome::failure(*e);
         Outcome out;
         c.app->run_on_main_sync([&] {
           // Two creations racing for one id end with the first icon.
           if (auto existing = live(id)) {
             out = Outcome::success(Json{{"rid", registry->by_id[id]}, {"id", id}});
             return;
           }
           auto icon = std::make_shared<TrayIcon>(*c.app, id, c.window);
           icon->create(icon, make_icon);
           icon->menu = menu;
           if (o.contains("showMenuOnLeftClick") && o["showMenuOnLeftClick"].is_boolean())
             icon->menu_on_left = o["showMenuOnLeftClick"];
           NativeTrayIcon* n = icon->native();
           n->set_image(image);
           if (o.contains("tooltip") && o["tooltip"].is_string()) n->set_tooltip(o["tooltip"].get<std::string>());
           if (o.contains("title") && o["title"].is_string()) n->set_title(o["title"].get<std::string>());
           n->set_visible(true);
           auto rid = table->add(icon);
           std::lock_guard lock(registry->mutex);
           registry->by_id[id] = rid;
           out = Outcome::success(Json{{"rid", rid}, {"id", id}});
         });
         return out;
       }},
      {"get_by_id", RunOn::Task,
       [registry, live](Invocation& c) -> Outcome {
         std::string id;
         if (auto e = read_arg(c, "id", id)) return Outcome::failure(*e);
         if (!live(id)) return Outcome::success(nullptr);
         std::lock_guard lock(registry->mutex);
         return Outcome::success(registry->by_id[id]);
       }},
      {"remove_by_id", RunOn::Task,
       [table, registry](Invocation& c) -> Outcome {
         std::string id;
         if (auto e = read_arg(c, "id", id)) return Outcome::failure(*e);
         std::uint64_t rid = 0;
         {
           std::lock_guard lock(registry->mutex);
           auto it = registry->by_id.find(id);
           if (it == registry->by_id.end()) return Outcome::success();
           rid = it->second;
           registry->by_id.erase(it);
         }
         table->close(rid);
         return Outcome::success();
       }},
      {"set_icon", RunOn::Task, on_icon([table](Invocation& c, TrayIcon& t) {
         std::shared_ptr<ImageResource> image;
         if (auto e = image_ref(*table, c.args.value("icon", Json()), image)) return Outcome::failure(*e);
         if (t.native()) t.native()->set_image(image);
         return Outcome::success();
       })},
      {"set_menu", RunOn::Task, on_icon([table](Invocation& c, TrayIcon& t) {
         std::shared_ptr<MenuNode> menu;
         if (auto e = menu_ref(*table, c.args.value("menu", Json()), menu)) return Outcome::failure(*e);
         t.menu = menu;
         return Outcome::success();
       })},
      {"set_tooltip", RunOn::Task, on_icon([](Invocation& c, TrayIcon& t) {
         std::optional<std::string> tip;
         if (auto e = read_optional_arg(c, "tooltip", tip)) return Outcome::failure(*e);
         if (t.native()) t.native()->set_tooltip(tip);
         return Outcome::success();
       })},
      {"set_title", RunOn::Task, on_icon([](Invocation& c, TrayIcon& t) {
         std::optional<std::string> title;
         if (auto e = read_optional_arg(c, "title", title)) return Outcome::failure(*e);
         if (t.native()) t.native()->set_title(title.value_or(""));
         return Outcome::success();
       })},
      {"set_visible", RunOn::Task, on_icon([](Invocation& c, TrayIcon& t) {
         bool visible = true;
         if (auto e = read_arg(c, "visible", visible)) return Outcome::failure(*e);
         if (t.native()) t.native()->set_visible(visible);
         return Outcome::success();
       })},
      {"set_show_menu_on_left_click", RunOn::Task, on_icon([](Invocation& c, TrayIcon& t) {
         bool on_left = true;
         if (auto e = read_arg(c, "onLeft", on_left)) return Outcome::failure(*e);
         t.menu_on_left = on_left;
         return Outcome::success();
       })},
      // Icons stay in memory here, and template images are macOS's.
      {"set_temp_dir_path", RunOn::Task, on_icon([](Invocation&, TrayIcon&) { return Outcome::success(); })},
      {"set_icon_as_template", RunOn::Task, on_icon([](Invocation&, TrayIcon&) { return Outcome::success(); })},
  };
  return make_plugin("tray", std::move(commands));
}

}  // namespace shell::modules
