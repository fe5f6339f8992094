#include "menu_module.h"

#include <atomic>

#include "accelerator.h"
#include "shell/core/app.h"
#include "shell/core/args.h"

namespace shell::modules {

namespace {

std::string fresh_id() {
  static std::atomic<std::uint64_t> n{0};
  return "menu-item-" + std::to_string(++n);
}

using NodePtr = std::shared_ptr<MenuNode>;

// The node a call names by `rid` (and `kind`, when the command carries one).
std::optional<std::string> node_arg(ResourceTable& table, Invocation& c, NodePtr& out, bool with_kind = true) {
  std::uint64_t rid = 0;
  if (auto e = read_arg(c, "rid", rid)) return e;
  out = table.get<MenuNode>(rid);
  if (!out) return "no menu item with resource id " + std::to_string(rid);
  if (with_kind && c.args.contains("kind")) {
    std::string kind;
    if (auto e = read_arg(c, "kind", kind)) return e;
    if (kind != item_kind_name(out->kind))
      return "resource " + std::to_string(rid) + " is a " + item_kind_name(out->kind) + ", not a " + kind;
  }
  return std::nullopt;
}

std::optional<std::string> refs_arg(ResourceTable& table, const Json& list, std::vector<NodePtr>& out) {
  if (!list.is_array()) return std::string("items must be a list of {rid, kind}");
  for (const auto& r : list) {
    Json rid = r.is_array() && !r.empty() ? r[0] : r.is_object() ? r.value("rid", Json()) : Json();
    if (!rid.is_number_unsigned() && !rid.is_number_integer()) return std::string("items must be a list of {rid, kind}");
    auto node = table.get<MenuNode>(rid.get<std::uint64_t>());
    if (!node) return "no menu item with resource id " + rid.dump();
    out.push_back(node);
  }
  return std::nullopt;
}

Outcome create(ResourceTable& table, Invocation& c) {
  std::string kind_text;
  if (auto e = read_arg(c, "kind", kind_text)) return Outcome::failure(*e);
  auto kind = parse_item_kind(kind_text);
  if (!kind) return Outcome::failure("unknown menu item kind \"" + kind_text + "\"");
  Json options = c.args.value("options", Json::object());
  if (options.is_null()) options = Json::object();
  if (!options.is_object()) return Outcome::failure("options must be an object");

  auto node = std::make_shared<MenuNode>();
  node->kind = *kind;
  node->owner_window = c.window;
  auto text = [&](const char* key) -> std::string {
    auto it = options.find(key);
    return it != options.end() && it->is_string() ? it->get<std::string>() : "";
  };
  node->id = text("id").empty() ? fresh_id() : text("id");
  node->text = text("text");
  node->accelerator = text("accelerator");
  if (options.contains("enabled") && options["enabled"].is_boolean()) node->enabled = options["enabled"];
  if (options.contains("checked") && options["checked"].is_boolean()) node->checked = options["checked"];
  if (*kind == ItemKind::Predefined) {
    Json item = options.value("item", Json());
    std::string name = item.is_string() ? item.get<std::string>() : item.is_object() && !item.empty() ? item.begin().key() : "";
    if (name != "Separator")
      return Outcome::failure("predefined menu item \"" + name + "\" is not available on this platform");
  }
  if (*kind == ItemKind::Icon && options.contains("icon") && !options["icon"].is_null()) {
    if (!options["icon"].is_number()) return Outcome::failure("icon must be an image resource id");
    node->icon = table.get<ImageResource>(options["icon"].get<std::uint64_t>());
    if (!node->icon) return Outcome::failure("no image with resource id " + options["icon"].dump());
  }
  if (options.contains("items") && !options["items"].is_null()) {
    std::vector<NodePtr> items;
    if (auto e = refs_arg(table, options["items"], items)) return Outcome::failure(*e);
    std::lock_guard lock(menu_mutex());
    if (auto e = insert_items(*node, items, 0)) return Outcome::failure(*e);
  }
  node->rid = table.add(node);
  return Outcome::success(Json{{"rid", node->rid}, {"id", node->id}});
}

// `at` {x, y} (logical pixels in the window) and `direction` "ltr" or "rtl".
std::optional<std::string> read_place(Invocation& c, PopupPlace& out) {
  auto at = c.args.find("at");
  if (at != c.args.end() && at->is_object()) {
    Point p;
    for (auto [key, v] : {std::pair{"x", &p.x}, std::pair{"y", &p.y}}) {
      auto it = at->find(key);
      if (it == at->end()) continue;
      if (!it->is_number()) return args_error(c.command, "at", type_mismatch_detail(*it, "a number for " + std::string(key)));
      *v = it->get<double>();
    }
    out.at = p;
  }
  std::optional<std::string> direction;
  if (auto e = read_optional_arg(c, "direction", direction)) return e;
  if (direction) out.right_to_left = *direction == "rtl";
  return std::nullopt;
}

}  // namespace

std::shared_ptr<MenuNode> find_menu(ResourceTable& table, std::uint64_t rid) {
  auto n = table.get<MenuNode>(rid);
  return n && n->is_container() ? n : nullptr;
}

shell::Plugin menu_module(std::shared_ptr<ResourceTable> table, std::shared_ptr<NativeMenus> native) {
  auto edit = [table](auto body) {
    return [table, body](Invocation& c) -> Outcome {
      NodePtr node;
      if (auto e = node_arg(*table, c, node)) return Outcome::failure(*e);
      std::lock_guard lock(menu_mutex());
      return body(c, *node);
    };
  };
  auto add_items = [table](const char* where) {
    return [table, where](Invocation& c) -> Outcome {
      NodePtr node;
      if (auto e = node_arg(*table, c, node)) return Outcome::failure(*e);
      std::vector<NodePtr> items;
      if (auto e = refs_arg(*table, c.args.value("items", Json()), items)) return Outcome::failure(*e);
      std::uint64_t position = 0;
      if (std::string(where) == "insert")
        if (auto e = read_arg(c, "position", position)) return Outcome::failure(*e);
      std::lock_guard lock(menu_mutex());
      std::size_t at = std::string(where) == "append" ? node->children.size() : static_cast<std::size_t>(position);
      if (auto e = insert_items(*node, items, at)) return Outcome::failure(*e);
      return Outcome::success();
    };
  };
  auto window_menu = [table, native](bool app_wide) {
    return [table, native, app_wide](Invocation& c) -> Outcome {
      std::uint64_t rid = 0;
      if (auto e = read_arg(c, "rid", rid)) return Outcome::failure(*e);
      auto menu = find_menu(*table, rid);
      if (!menu) return Outcome::failure("no menu with resource id " + std::to_string(rid));
      std::optional<std::string> label;
      if (auto e = read_optional_arg(c, "window", label)) return Outcome::failure(*e);
      Outcome out;
      c.app->run_on_main_sync([&] {
        if (!app_wide) {
          out = native->set_window_menu(*c.app, menu, label.value_or(c.window));
          return;
        }
        // There is no application-wide bar on this desktop: every window gets one.
        for (const auto& l : c.app->window_labels()) {
          out = native->set_window_menu(*c.app, menu, l);
          if (!out.ok) return;
        }
      });
      return out;
    };
  };
  auto nothing = [](Invocation&) { return Outcome::success(); };

  return make_plugin(
      "menu",
      {
          {"new", RunOn::Task, [table](Invocation& c) { return create(*table, c); }},
          {"create_default", RunOn::Task,
           [table](Invocation& c) {
             // Linux desktops have no standard application menu: an empty one.
             auto node = std::make_shared<MenuNode>();
             node->kind = ItemKind::Menu;
             node->id = fresh_id();
             node->owner_window = c.window;
             node->rid = table->add(node);
             return Outcome::success(Json{{"rid", node->rid}, {"id", node->id}});
           }},
          {"append", RunOn::Task, add_items("append")},
          {"prepend", RunOn::Task, add_items("prepend")},
          {"insert", RunOn::Task, add_items("insert")},
          {"remove", RunOn::Task,
           [table](Invocation& c) -> Outcome {
             NodePtr node;
             if (auto e = node_arg(*table, c, node)) return Outcome::failure(*e);
             std::vector<NodePtr> item;
             if (auto e = refs_arg(*table, Json::array({c.args.value("item", Json())}), item)) return Outcome::failure(*e);
             std::lock_guard lock(menu_mutex());
             if (!remove_item(*node, item[0].get())) return Outcome::failure("the item is not in this menu");
             return Outcome::success();
           }},
          {"remove_at", RunOn::Task,
           [table](Invocation& c) -> Outcome {
             NodePtr node;
             if (auto e = node_arg(*table, c, node)) return Outcome::failure(*e);
             std::uint64_t position = 0;
             if (auto e = read_arg(c, "position", position)) return Outcome::failure(*e);
             std::lock_guard lock(menu_mutex());
             auto removed = remove_item_at(*node, static_cast<std::size_t>(position));
             return Outcome::success(removed ? removed->ref() : Json(nullptr));
           }},
          {"items", RunOn::Task, edit([](Invocation&, MenuNode& n) {
             Json list = Json::array();
             for (const auto& child : n.children) list.push_back(child->ref());
             return Outcome::success(list);
           })},
          {"get", RunOn::Task, edit([](Invocation& c, MenuNode& n) {
             std::string id;
             if (auto e = read_arg(c, "id", id)) return Outcome::failure(*e);
             for (const auto& child : n.children)
               if (child->id == id) return Outcome::success(child->ref());
             return Outcome::success(nullptr);
           })},
          {"text", RunOn::Task, edit([](Invocation&, MenuNode& n) { return Outcome::success(n.text); })},
          {"set_text", RunOn::Task, edit([](Invocation& c, MenuNode& n) {
             std::string text;
             if (auto e = read_arg(c, "text", text)) return Outcome::failure(*e);
             n.text = text;
             return Outcome::success();
           })},
          {"is_enabled", RunOn::Task, edit([](Invocation&, MenuNode& n) { return Outcome::success(n.enabled); })},
          {"set_enabled", RunOn::Task, edit([](Invocation& c, MenuNode& n) {
             bool enabled = true;
             if (auto e = read_arg(c, "enabled", enabled)) return Outcome::failure(*e);
             n.enabled = enabled;
             return Outcome::success();
           })},
          {"is_checked", RunOn::Task, edit([](Invocation&, MenuNode& n) {
             if (n.kind != ItemKind::Check) return Outcome::failure("not a check item");
             return Outcome::success(n.checked);
           })},
          {"set_checked", RunOn::Task, edit([](Invocation& c, MenuNode& n) {
             bool checked = false;
             if (auto e = read_arg(c, "checked", checked)) return Outcome::failure(*e);
             if (n.kind != ItemKind::Check) return Outcome::failure("not a check item");
             n.checked = checked;
             return Outcome::success();
           })},
          {"set_accelerator", RunOn::Task, edit([](Invocation& c, MenuNode& n) {
             std::optional<std::string> accel;
             if (auto e = read_optional_arg(c, "accelerator", accel)) return Outcome::failure(*e);
             if (accel && !accel->empty() && std::holds_alternative<std::string>(parse_accelerator(*accel)))
               return Outcome::failure("invalid accelerator \"" + *accel + "\"");
             n.accelerator = accel.value_or("");
             return Outcome::success();
           })},
          {"set_icon", RunOn::Task,
           [table](Invocation& c) -> Outcome {
             NodePtr node;
             if (auto e = node_arg(*table, c, node)) return Outcome::failure(*e);
             std::optional<std::uint64_t> icon;
             if (auto e = read_optional_arg(c, "icon", icon)) return Outcome::failure(*e);
             std::shared_ptr<ImageResource> image;
             if (icon) {
               image = table->get<ImageResource>(*icon);
               if (!image) return Outcome::failure("no image with resource id " + std::to_string(*icon));
             }
             std::lock_guard lock(menu_mutex());
             if (node->kind != ItemKind::Icon) return Outcome::failure("not an icon item");
             node->icon = image;
             return Outcome::success();
           }},
          {"popup", RunOn::Task,
           [table, native](Invocation& c) -> Outcome {
             NodePtr node;
             if (auto e = node_arg(*table, c, node)) return Outcome::failure(*e);
             if (!node->is_container()) return Outcome::failure("only a menu or a submenu pops up");
             std::optional<std::string> label;
             if (auto e = read_optional_arg(c, "window", label)) return Outcome::failure(*e);
             PopupPlace place;
             if (auto e = read_place(c, place)) return Outcome::failure(*e);
             Outcome out;
             c.app->run_on_main_sync([&] { out = native->popup(*c.app, node, label.value_or(c.window), place); });
             return out;
           }},
          {"set_as_app_menu", RunOn::Task, window_menu(true)},
          {"set_as_window_menu", RunOn::Task, window_menu(false)},
          // macOS only.
          {"set_as_help_menu_for_nsapp", RunOn::Task, nothing},
          {"set_as_windows_menu_for_nsapp", RunOn::Task, nothing},
      });
}

}  // namespace shell::modules
