#include "tray_module.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

#include "image_resource.h"
#include "menu_module.h"
#include "native_tray.h"
#include "shell/core/app.h"
#include "shell/core/args.h"

namespace shell::modules {

namespace {

const NativeEvent kTrayEvent{"tray-icon-event"};

using Table = std::shared_ptr<ResourceTable>;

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
  static IdSequence ids("tray-icon-");
  return ids.next();
}

// The argument specs of the tray commands.

// {rid, kind} (or [rid, kind]) of a menu; null for none.
std::optional<std::string> menu_ref(ResourceTable& table, const Json& ref, std::shared_ptr<MenuNode>& out) {
  if (ref.is_null()) return std::nullopt;
  Json rid = ref.is_object() ? ref.value("rid", Json()) : ref.is_array() && !ref.empty() ? ref[0] : Json();
  if (!rid.is_number()) return std::string("menu must be {rid, kind}");
  out = find_menu(table, rid.get<std::uint64_t>());
  if (!out) return "no menu with resource id " + rid.dump();
  return std::nullopt;
}

// An image resource id; null for the default icon.
std::optional<std::string> image_ref(ResourceTable& table, const Json& rid, std::shared_ptr<ImageResource>& out) {
  if (rid.is_null()) return std::nullopt;
  if (!rid.is_number()) return std::string("icon must be an image resource id");
  out = table.get<ImageResource>(rid.get<std::uint64_t>());
  if (!out) return "no image with resource id " + rid.dump();
  return std::nullopt;
}

// What a new icon shows. Options of the wrong type are passed over, as if absent.
struct IconOptions {
  std::string id;
  std::shared_ptr<MenuNode> menu;
  std::shared_ptr<ImageResource> image;
  std::optional<bool> menu_on_left;
  std::optional<std::string> tooltip, title;
};

struct IconOptionsArg {
  using type = IconOptions;
  Table table;
  std::optional<std::string> read(const Invocation& c, IconOptions& out) const {
    Json o;
    if (auto e = read_options_arg(c, "options", o)) return e;
    out.id = o.contains("id") && o["id"].is_string() ? o["id"].get<std::string>() : fresh_id();
    if (auto e = menu_ref(*table, o.value("menu", Json()), out.menu)) return e;
    if (auto e = image_ref(*table, o.value("icon", Json()), out.image)) return e;
    if (o.contains("showMenuOnLeftClick") && o["showMenuOnLeftClick"].is_boolean())
      out.menu_on_left = o["showMenuOnLeftClick"].get<bool>();
    if (o.contains("tooltip") && o["tooltip"].is_string()) out.tooltip = o["tooltip"].get<std::string>();
    if (o.contains("title") && o["title"].is_string()) out.title = o["title"].get<std::string>();
    return std::nullopt;
  }
  void declare(std::vector<ArgDecl>& out) const { out.push_back({"options", "object", true}); }
};

struct MenuRefArg {
  using type = std::shared_ptr<MenuNode>;
  Table table;
  std::optional<std::string> read(const Invocation& c, std::shared_ptr<MenuNode>& out) const {
    return menu_ref(*table, c.args.value("menu", Json()), out);
  }
  // Absent or null is no menu.
  void declare(std::vector<ArgDecl>& out) const { out.push_back({"menu", "any", true}); }
};

struct ImageRefArg {
  using type = std::shared_ptr<ImageResource>;
  Table table;
  std::optional<std::string> read(const Invocation& c, std::shared_ptr<ImageResource>& out) const {
    return image_ref(*table, c.args.value("icon", Json()), out);
  }
  // Absent or null is the default icon.
  void declare(std::vector<ArgDecl>& out) const { out.push_back({"icon", "number", true}); }
};

// A value only macOS uses: declared as its catalogue has it, and never read.
struct MacOnlyArg {
  using type = bool;
  ArgDecl key;
  std::optional<std::string> read(const Invocation&, bool&) const { return std::nullopt; }
  void declare(std::vector<ArgDecl>& out) const { out.push_back(key); }
};

// The module's state: the icons live in the resource table, by id in the registry.
struct Tray {
  Table table;
  TrayIconFactory make_icon;
  Registry registry;

  // The icon under `id`, unless it was released through the resource table.
  std::shared_ptr<TrayIcon> live(const std::string& id) {
    std::lock_guard lock(registry.mutex);
    auto it = registry.by_id.find(id);
    if (it == registry.by_id.end()) return nullptr;
    auto icon = table->get<TrayIcon>(it->second);
    if (!icon) registry.by_id.erase(it);
    return icon;
  }
};
using TrayPtr = std::shared_ptr<Tray>;

// The bodies.

Outcome create(const TrayPtr& tray, Invocation& c, const IconOptions& o) {
  Outcome out;
  c.app->run_on_main_sync([&] {
    // Two creations racing for one id end with the first icon.
    if (auto existing = tray->live(o.id)) {
      out = Outcome::success(Json{{"rid", tray->registry.by_id[o.id]}, {"id", o.id}});
      return;
    }
    auto icon = std::make_shared<TrayIcon>(*c.app, o.id, c.window);
    icon->create(icon, tray->make_icon);
    icon->menu = o.menu;
    if (o.menu_on_left) icon->menu_on_left = *o.menu_on_left;
    NativeTrayIcon* n = icon->native();
    n->set_image(o.image);
    if (o.tooltip) n->set_tooltip(*o.tooltip);
    if (o.title) n->set_title(*o.title);
    n->set_visible(true);
    auto rid = tray->table->add(icon);
    std::lock_guard lock(tray->registry.mutex);
    tray->registry.by_id[o.id] = rid;
    out = Outcome::success(Json{{"rid", rid}, {"id", o.id}});
  });
  return out;
}

Outcome get_by_id(const TrayPtr& tray, Invocation&, const std::string& id) {
  if (!tray->live(id)) return Outcome::success(nullptr);
  std::lock_guard lock(tray->registry.mutex);
  return Outcome::success(tray->registry.by_id[id]);
}

Outcome remove_by_id(const TrayPtr& tray, Invocation&, const std::string& id) {
  std::uint64_t rid = 0;
  {
    std::lock_guard lock(tray->registry.mutex);
    auto it = tray->registry.by_id.find(id);
    if (it == tray->registry.by_id.end()) return Outcome::success();
    rid = it->second;
    tray->registry.by_id.erase(it);
  }
  tray->table->close(rid);
  return Outcome::success();
}

// Bodies on one icon, run on the main thread where its toolkit object lives.

Outcome set_icon(TrayIcon& t, const std::shared_ptr<ImageResource>& image) {
  if (t.native()) t.native()->set_image(image);
  return Outcome::success();
}

Outcome set_menu(TrayIcon& t, const std::shared_ptr<MenuNode>& menu) {
  t.menu = menu;
  return Outcome::success();
}

Outcome set_tooltip(TrayIcon& t, const std::optional<std::string>& tip) {
  if (t.native()) t.native()->set_tooltip(tip);
  return Outcome::success();
}

Outcome set_title(TrayIcon& t, const std::optional<std::string>& title) {
  if (t.native()) t.native()->set_title(title.value_or(""));
  return Outcome::success();
}

Outcome set_visible(TrayIcon& t, bool visible) {
  if (t.native()) t.native()->set_visible(visible);
  return Outcome::success();
}

Outcome set_show_menu_on_left_click(TrayIcon& t, bool on_left) {
  t.menu_on_left = on_left;
  return Outcome::success();
}

// Icons stay in memory here, and template images are macOS's: the icon is
// still checked.
Outcome nothing(TrayIcon&, bool) { return Outcome::success(); }

// A command on the icon a call names by "rid": once its arguments are read,
// `body(icon, values...)` runs on the main thread.
template <class Body, class... Specs>
Command icon_command(std::string name, const Table& table, Body body, Specs... specs) {
  auto on_main = [body](Invocation& c, const std::shared_ptr<TrayIcon>& icon, const typename Specs::type&... values) {
    Outcome out;
    c.app->run_on_main_sync([&] { out = body(*icon, values...); });
    return out;
  };
  return {std::move(name), RunOn::Task, takes(on_main, ResourceArg<TrayIcon>{table, "tray icon"}, specs...)};
}

}  // namespace

shell::Plugin tray_module(std::shared_ptr<ResourceTable> table, TrayIconFactory make_icon) {
  auto tray = std::make_shared<Tray>();
  tray->table = table;
  tray->make_icon = std::move(make_icon);
  return make_plugin(
      "tray",
      {
          {"new", RunOn::Task, takes(std::bind_front(create, tray), IconOptionsArg{table})},
          {"get_by_id", RunOn::Task, takes(std::bind_front(get_by_id, tray), arg<std::string>("id"))},
          {"remove_by_id", RunOn::Task, takes(std::bind_front(remove_by_id, tray), arg<std::string>("id"))},
          icon_command("set_icon", table, set_icon, ImageRefArg{table}),
          icon_command("set_menu", table, set_menu, MenuRefArg{table}),
          icon_command("set_tooltip", table, set_tooltip, optional_arg<std::string>("tooltip")),
          icon_command("set_title", table, set_title, optional_arg<std::string>("title")),
          icon_command("set_visible", table, set_visible, arg<bool>("visible")),
          icon_command("set_show_menu_on_left_click", table, set_show_menu_on_left_click, arg<bool>("onLeft")),
          icon_command("set_temp_dir_path", table, nothing, MacOnlyArg{{"path", "any", false}}),
          icon_command("set_icon_as_template", table, nothing, MacOnlyArg{{"asTemplate", "boolean", false}}),
      });
}

}  // namespace shell::modules
