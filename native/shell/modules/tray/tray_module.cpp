#include "tray_module.h"

#include <gtk/gtk.h>

#include <atomic>
#include <map>

#include "image_resource.h"
#include "menu_gtk.h"
#include "menu_module.h"
#include "shell/core/app.h"
#include "shell/core/args.h"

namespace shell::modules {

namespace {

constexpr const char* kTrayEvent = "tray-icon-event";

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

// One icon. Its toolkit object lives on the main thread; the fields are
// read and written there too.
class TrayIcon final : public Resource {
 public:
  TrayIcon(App& app, std::string id, std::string window) : app_(app), id(std::move(id)), window(std::move(window)) {}

  void create() {
    icon_ = gtk_status_icon_new_from_icon_name("application-x-executable");
    gtk_status_icon_set_name(icon_, id.c_str());
    g_signal_connect(icon_, "button-press-event", G_CALLBACK(on_press), this);
  }

  void close() override {
    App* app = &app_;
    GtkStatusIcon* icon = icon_;
    icon_ = nullptr;
    auto gone = [icon] {
      if (!icon) return;
      gtk_status_icon_set_visible(icon, FALSE);
      g_signal_handlers_disconnect_matched(icon, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, (gpointer)on_press, nullptr);
      g_object_unref(icon);
    };
    if (app->on_main_thread())
      gone();
    else
      app->run_on_main(gone);
  }

  GtkStatusIcon* icon() const { return icon_; }

  const std::string id;
  const std::string window;
  std::shared_ptr<MenuNode> menu;
  bool menu_on_left = true;

 private:
  static gboolean on_press(GtkStatusIcon*, GdkEventButton* e, gpointer self) {
    auto* me = static_cast<TrayIcon*>(self);
    const char* button = e->button == 1 ? "Left" : e->button == 3 ? "Right" : e->button == 2 ? "Middle" : nullptr;
    if (!button) return FALSE;
    // GDK reports a double click as two presses and then a double press.
    const char* type = e->type == GDK_2BUTTON_PRESS ? "DoubleClick" : e->type == GDK_BUTTON_PRESS ? "Click" : nullptr;
    if (!type) return TRUE;
    GdkMonitor* m = gdk_display_get_monitor_at_point(gdk_display_get_default(), int(e->x_root), int(e->y_root));
    double s = m ? gdk_monitor_get_scale_factor(m) : 1;
    me->app_.emit_to(me->window, kTrayEvent,
                     Json{{"id", me->id},
                          {"type", type},
                          {"button", button},
                          {"position", Json{{"x", e->x_root * s}, {"y", e->y_root * s}}}});
    bool open = e->type == GDK_BUTTON_PRESS && me->menu && (e->button == 3 || (e->button == 1 && me->menu_on_left));
    if (open) {
      GtkWidget* m = build_gtk_menu(me->app_, me->menu);
      dispose_after_close(m);
      gtk_menu_popup_at_pointer(GTK_MENU(m), reinterpret_cast<GdkEvent*>(e));
    }
    return TRUE;
  }

  App& app_;
  GtkStatusIcon* icon_ = nullptr;
};

G_GNUC_END_IGNORE_DEPRECATIONS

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

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void set_image(GtkStatusIcon* icon, const std::shared_ptr<ImageResource>& image) {
  if (!icon) return;
  if (!image) {
    gtk_status_icon_set_from_icon_name(icon, "application-x-executable");
    return;
  }
  GdkPixbuf* pb = image_to_pixbuf(*image);
  gtk_status_icon_set_from_pixbuf(icon, pb);
  g_object_unref(pb);
}
G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace

shell::Plugin tray_module(std::shared_ptr<ResourceTable> table) {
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

  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  std::vector<Command> commands = {
      {"new", RunOn::Task,
       [table, registry, live](Invocation& c) -> Outcome {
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
           icon->create();
           icon->menu = menu;
           if (o.contains("showMenuOnLeftClick") && o["showMenuOnLeftClick"].is_boolean())
             icon->menu_on_left = o["showMenuOnLeftClick"];
           set_image(icon->icon(), image);
           if (o.contains("tooltip") && o["tooltip"].is_string())
             gtk_status_icon_set_tooltip_text(icon->icon(), o["tooltip"].get<std::string>().c_str());
           if (o.contains("title") && o["title"].is_string())
             gtk_status_icon_set_title(icon->icon(), o["title"].get<std::string>().c_str());
           gtk_status_icon_set_visible(icon->icon(), TRUE);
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
         set_image(t.icon(), image);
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
         if (t.icon()) gtk_status_icon_set_tooltip_text(t.icon(), tip ? tip->c_str() : nullptr);
         return Outcome::success();
       })},
      {"set_title", RunOn::Task, on_icon([](Invocation& c, TrayIcon& t) {
         std::optional<std::string> title;
         if (auto e = read_optional_arg(c, "title", title)) return Outcome::failure(*e);
         if (t.icon()) gtk_status_icon_set_title(t.icon(), title ? title->c_str() : "");
         return Outcome::success();
       })},
      {"set_visible", RunOn::Task, on_icon([](Invocation& c, TrayIcon& t) {
         bool visible = true;
         if (auto e = read_arg(c, "visible", visible)) return Outcome::failure(*e);
         if (t.icon()) gtk_status_icon_set_visible(t.icon(), visible);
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
  G_GNUC_END_IGNORE_DEPRECATIONS
  return make_plugin("tray", std::move(commands));
}

}  // namespace shell::modules
