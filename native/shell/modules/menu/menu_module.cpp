#include "menu_module.h"

#include <atomic>
#include <functional>

#include "accelerator.h"
#include "shell/core/app.h"
#include "shell/core/args.h"

namespace shell::modules {

namespace {

using NodePtr = std::shared_ptr<MenuNode>;
using Table = std::shared_ptr<ResourceTable>;

std::string fresh_id() {
  static IdSequence ids("menu-item-");
  return ids.next();
}

// One {rid, kind} reference (or [rid, kind]) to a menu item.
std::optional<std::string> ref_node(ResourceTable& table, const Json& ref, NodePtr& out) {
  Json rid = ref.is_array() && !ref.empty() ? ref[0] : ref.is_object() ? ref.value("rid", Json()) : Json();
  if (!rid.is_number_unsigned() && !rid.is_number_integer()) return std::string("items must be a list of {rid, kind}");
  out = table.get<MenuNode>(rid.get<std::uint64_t>());
  if (!out) return "no menu item with resource id " + rid.dump();
  return std::nullopt;
}

// The argument specs of the menu commands.

// The node a call names by "rid", checked against "kind" when the call has one.
// With `not_container`, a node that holds no items is refused with that text.
struct NodeArg {
  using type = NodePtr;
  Table table;
  const char* not_container = nullptr;
  std::optional<std::string> read(const Invocation& c, NodePtr& out) const {
    if (auto e = ResourceArg<MenuNode>{table, "menu item"}.read(c, out)) return e;
    if (c.args.contains("kind")) {
      std::string kind;
      if (auto e = read_arg(c, "kind", kind)) return e;
      if (kind != item_kind_name(out->kind))
        return "resource " + std::to_string(out->rid) + " is a " + item_kind_name(out->kind) + ", not a " + kind;
    }
    if (not_container && !out->is_container()) return std::string(not_container);
    return std::nullopt;
  }
  void declare(std::vector<ArgDecl>& out) const {
    out.push_back({"rid", "number", false});
    out.push_back({"kind", "string", true});
  }
};

bool holds_items(const MenuNode& n) { return n.is_container(); }

// The menu or submenu a call names by "rid", with no kind to check.
ResourceArg<MenuNode> menu_arg(const Table& table) { return {table, "menu", holds_items}; }

// "items": a list of item references.
struct ItemsArg {
  using type = std::vector<NodePtr>;
  Table table;
  std::optional<std::string> read(const Invocation& c, std::vector<NodePtr>& out) const {
    return read_refs(*table, c.args.value("items", Json()), out);
  }
  void declare(std::vector<ArgDecl>& out) const { out.push_back({"items", "array", false}); }
  static std::optional<std::string> read_refs(ResourceTable& table, const Json& list, std::vector<NodePtr>& out) {
    if (!list.is_array()) return std::string("items must be a list of {rid, kind}");
    for (const auto& r : list) {
      NodePtr node;
      if (auto e = ref_node(table, r, node)) return e;
      out.push_back(node);
    }
    return std::nullopt;
  }
};

// "item": one item reference.
struct ItemArg {
  using type = NodePtr;
  Table table;
  std::optional<std::string> read(const Invocation& c, NodePtr& out) const {
    return ref_node(*table, c.args.value("item", Json()), out);
  }
  void declare(std::vector<ArgDecl>& out) const { out.push_back({"item", "object", false}); }
};

// "kind" of a new item.
struct KindArg {
  using type = ItemKind;
  std::optional<std::string> read(const Invocation& c, ItemKind& out) const {
    std::string text;
    if (auto e = read_arg(c, "kind", text)) return e;
    auto kind = parse_item_kind(text);
    if (!kind) return "unknown menu item kind \"" + text + "\"";
    out = *kind;
    return std::nullopt;
  }
  void declare(std::vector<ArgDecl>& out) const { out.push_back({"kind", "string", false}); }
};

// "icon": an image resource id, or absent for none.
struct IconArg {
  using type = std::shared_ptr<ImageResource>;
  Table table;
  std::optional<std::string> read(const Invocation& c, std::shared_ptr<ImageResource>& out) const {
    std::optional<std::uint64_t> icon;
    if (auto e = read_optional_arg(c, "icon", icon)) return e;
    if (!icon) return std::nullopt;
    out = table->get<ImageResource>(*icon);
    if (!out) return "no image with resource id " + std::to_string(*icon);
    return std::nullopt;
  }
  void declare(std::vector<ArgDecl>& out) const { out.push_back({"icon", "number", true}); }
};

// "at" {x, y} (logical pixels in the window) and "direction" "ltr" or "rtl".
struct PlaceArg {
  using type = PopupPlace;
  std::optional<std::string> read(const Invocation& c, PopupPlace& out) const {
    auto at = c.args.find("at");
    if (at != c.args.end() && at->is_object()) {
      Point p;
      for (auto [key, v] : {std::pair{"x", &p.x}, std::pair{"y", &p.y}}) {
        auto it = at->find(key);
        if (it == at->end()) continue;
        if (!it->is_number())
          return args_error(c.command, "at", type_mismatch_detail(*it, "a number for " + std::string(key)));
        *v = it->get<double>();
      }
      out.at = p;
    }
    std::optional<std::string> direction;
    if (auto e = read_optional_arg(c, "direction", direction)) return e;
    if (direction) out.right_to_left = *direction == "rtl";
    return std::nullopt;
  }
  void declare(std::vector<ArgDecl>& out) const {
    out.push_back({"at", "object", true});
    out.push_back({"direction", "string", true});
  }
};

const auto kPosition = arg<std::uint64_t>("position");
const auto kWindow = optional_arg<std::string>("window");

// The bodies.

Json made(const MenuNode& node) { return Json{{"rid", node.rid}, {"id", node.id}}; }

Outcome create(const Table& table, Invocation& c, ItemKind kind, const Json& options) {
  auto node = std::make_shared<MenuNode>();
  node->kind = kind;
  node->owner_window = c.window;
  // Options of the wrong type are passed over, as if absent.
  auto text = [&](const char* key) -> std::string {
    auto it = options.find(key);
    return it != options.end() && it->is_string() ? it->get<std::string>() : "";
  };
  node->id = text("id").empty() ? fresh_id() : text("id");
  node->text = text("text");
  node->accelerator = text("accelerator");
  if (options.contains("enabled") && options["enabled"].is_boolean()) node->enabled = options["enabled"];
  if (options.contains("checked") && options["checked"].is_boolean()) node->checked = options["checked"];
  if (kind == ItemKind::Predefined) {
    Json item = options.value("item", Json());
    std::string name = item.is_string() ? item.get<std::string>() : item.is_object() && !item.empty() ? item.begin().key() : "";
    if (name != "Separator")
      return Outcome::failure("predefined menu item \"" + name + "\" is not available on this platform");
  }
  if (kind == ItemKind::Icon && options.contains("icon") && !options["icon"].is_null()) {
    if (!options["icon"].is_number()) return Outcome::failure("icon must be an image resource id");
    node->icon = table->get<ImageResource>(options["icon"].get<std::uint64_t>());
    if (!node->icon) return Outcome::failure("no image with resource id " + options["icon"].dump());
  }
  if (options.contains("items") && !options["items"].is_null()) {
    std::vector<NodePtr> items;
    if (auto e = ItemsArg::read_refs(*table, options["items"], items)) return Outcome::failure(*e);
    std::lock_guard lock(menu_mutex());
    if (auto e = insert_items(*node, items, 0)) return Outcome::failure(*e);
  }
  node->rid = table->add(node);
  return Outcome::success(made(*node));
}

// Linux desktops have no standard application menu: an empty one.
Outcome create_default(const Table& table, Invocation& c) {
  auto node = std::make_shared<MenuNode>();
  node->kind = ItemKind::Menu;
  node->id = fresh_id();
  node->owner_window = c.window;
  node->rid = table->add(node);
  return Outcome::success(made(*node));
}

Outcome insert_at(MenuNode& menu, const std::vector<NodePtr>& items, std::size_t at) {
  if (auto e = insert_items(menu, items, at)) return Outcome::failure(*e);
  return Outcome::success();
}

Outcome append(Invocation&, const NodePtr& menu, const std::vector<NodePtr>& items) {
  std::lock_guard lock(menu_mutex());
  return insert_at(*menu, items, menu->children.size());
}

Outcome prepend(Invocation&, const NodePtr& menu, const std::vector<NodePtr>& items) {
  std::lock_guard lock(menu_mutex());
  return insert_at(*menu, items, 0);
}

Outcome insert(Invocation&, const NodePtr& menu, const std::vector<NodePtr>& items, std::uint64_t position) {
  std::lock_guard lock(menu_mutex());
  return insert_at(*menu, items, static_cast<std::size_t>(position));
}

Outcome remove(Invocation&, const NodePtr& menu, const NodePtr& item) {
  std::lock_guard lock(menu_mutex());
  if (!remove_item(*menu, item.get())) return Outcome::failure("the item is not in this menu");
  return Outcome::success();
}

Outcome remove_at(Invocation&, const NodePtr& menu, std::uint64_t position) {
  std::lock_guard lock(menu_mutex());
  auto removed = remove_item_at(*menu, static_cast<std::size_t>(position));
  return Outcome::success(removed ? removed->ref() : Json(nullptr));
}

Outcome items(Invocation&, const NodePtr& menu) {
  std::lock_guard lock(menu_mutex());
  Json list = Json::array();
  for (const auto& child : menu->children) list.push_back(child->ref());
  return Outcome::success(list);
}

Outcome get(Invocation&, const NodePtr& menu, const std::string& id) {
  std::lock_guard lock(menu_mutex());
  for (const auto& child : menu->children)
    if (child->id == id) return Outcome::success(child->ref());
  return Outcome::success(nullptr);
}

Outcome text(Invocation&, const NodePtr& n) {
  std::lock_guard lock(menu_mutex());
  return Outcome::success(n->text);
}

Outcome set_text(Invocation&, const NodePtr& n, const std::string& text) {
  std::lock_guard lock(menu_mutex());
  n->text = text;
  return Outcome::success();
}

Outcome is_enabled(Invocation&, const NodePtr& n) {
  std::lock_guard lock(menu_mutex());
  return Outcome::success(n->enabled);
}

Outcome set_enabled(Invocation&, const NodePtr& n, bool enabled) {
  std::lock_guard lock(menu_mutex());
  n->enabled = enabled;
  return Outcome::success();
}

Outcome is_checked(Invocation&, const NodePtr& n) {
  std::lock_guard lock(menu_mutex());
  if (n->kind != ItemKind::Check) return Outcome::failure("not a check item");
  return Outcome::success(n->checked);
}

Outcome set_checked(Invocation&, const NodePtr& n, bool checked) {
  std::lock_guard lock(menu_mutex());
  if (n->kind != ItemKind::Check) return Outcome::failure("not a check item");
  n->checked = checked;
  return Outcome::success();
}

Outcome set_accelerator(Invocation&, const NodePtr& n, const std::optional<std::string>& accel) {
  if (accel && !accel->empty() && std::holds_alternative<std::string>(parse_accelerator(*accel)))
    return Outcome::failure("invalid accelerator \"" + *accel + "\"");
  std::lock_guard lock(menu_mutex());
  n->accelerator = accel.value_or("");
  return Outcome::success();
}

Outcome set_icon(Invocation&, const NodePtr& n, const std::shared_ptr<ImageResource>& image) {
  std::lock_guard lock(menu_mutex());
  if (n->kind != ItemKind::Icon) return Outcome::failure("not an icon item");
  n->icon = image;
  return Outcome::success();
}

Outcome popup(const std::shared_ptr<NativeMenus>& native, Invocation& c, const NodePtr& menu,
              const std::optional<std::string>& window, const PopupPlace& place) {
  Outcome out;
  c.app->run_on_main_sync([&] { out = native->popup(*c.app, menu, window.value_or(c.window), place); });
  return out;
}

Outcome set_as_window_menu(const std::shared_ptr<NativeMenus>& native, Invocation& c, const NodePtr& menu,
                           const std::optional<std::string>& window) {
  Outcome out;
  c.app->run_on_main_sync([&] { out = native->set_window_menu(*c.app, menu, window.value_or(c.window)); });
  return out;
}

// There is no application-wide bar on this desktop: every window gets one.
// "window" is read, as for a window's menu, and then has no use.
Outcome set_as_app_menu(const std::shared_ptr<NativeMenus>& native, Invocation& c, const NodePtr& menu,
                        const std::optional<std::string>&) {
  Outcome out;
  c.app->run_on_main_sync([&] {
    for (const auto& l : c.app->window_labels()) {
      out = native->set_window_menu(*c.app, menu, l);
      if (!out.ok) return;
    }
  });
  return out;
}

// macOS only: the menu the call names is not even looked up.
CommandBody macos_only() {
  return {[](Invocation&) { return Outcome::success(); }, {{"rid", "number", false}}};
}

}  // namespace

std::shared_ptr<MenuNode> find_menu(ResourceTable& table, std::uint64_t rid) {
  auto n = table.get<MenuNode>(rid);
  return n && n->is_container() ? n : nullptr;
}

shell::Plugin menu_module(std::shared_ptr<ResourceTable> table, std::shared_ptr<NativeMenus> native) {
  const NodeArg node{table};
  const ItemsArg items_arg{table};
  return make_plugin(
      "menu",
      {
          {"new", RunOn::Task, takes(std::bind_front(create, table), KindArg{}, options_arg("options"))},
          {"create_default", RunOn::Task, takes(std::bind_front(create_default, table))},
          {"append", RunOn::Task, takes(append, node, items_arg)},
          {"prepend", RunOn::Task, takes(prepend, node, items_arg)},
          {"insert", RunOn::Task, takes(insert, node, items_arg, kPosition)},
          {"remove", RunOn::Task, takes(remove, node, ItemArg{table})},
          {"remove_at", RunOn::Task, takes(remove_at, node, kPosition)},
          {"items", RunOn::Task, takes(items, node)},
          {"get", RunOn::Task, takes(get, node, arg<std::string>("id"))},
          {"text", RunOn::Task, takes(text, node)},
          {"set_text", RunOn::Task, takes(set_text, node, arg<std::string>("text"))},
          {"is_enabled", RunOn::Task, takes(is_enabled, node)},
          {"set_enabled", RunOn::Task, takes(set_enabled, node, arg<bool>("enabled"))},
          {"is_checked", RunOn::Task, takes(is_checked, node)},
          {"set_checked", RunOn::Task, takes(set_checked, node, arg<bool>("checked"))},
          {"set_accelerator", RunOn::Task, takes(set_accelerator, node, optional_arg<std::string>("accelerator"))},
          {"set_icon", RunOn::Task, takes(set_icon, node, IconArg{table})},
          {"popup", RunOn::Task,
           takes(std::bind_front(popup, native), NodeArg{table, "only a menu or a submenu pops up"}, kWindow,
                 PlaceArg{})},
          {"set_as_app_menu", RunOn::Task, takes(std::bind_front(set_as_app_menu, native), menu_arg(table), kWindow)},
          {"set_as_window_menu", RunOn::Task,
           takes(std::bind_front(set_as_window_menu, native), menu_arg(table), kWindow)},
          {"set_as_help_menu_for_nsapp", RunOn::Task, macos_only()},
          {"set_as_windows_menu_for_nsapp", RunOn::Task, macos_only()},
      });
}

}  // namespace shell::modules
