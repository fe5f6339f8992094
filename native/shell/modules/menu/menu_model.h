#pragma once
// Menus and their items as pages build them. The model is plain data; the
// toolkit menu is built from it each time a menu is shown.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "image_resource.h"
#include "resource_table.h"
#include "shell/core/json.h"

namespace shell::modules {

enum class ItemKind { Menu, Submenu, MenuItem, Check, Icon, Predefined };

std::optional<ItemKind> parse_item_kind(const std::string& text);
const char* item_kind_name(ItemKind k);

class MenuNode : public Resource {
 public:
  ItemKind kind = ItemKind::MenuItem;
  std::string id;
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::string accelerator;
  std::shared_ptr<ImageResource> icon;
  std::vector<std::shared_ptr<MenuNode>> children;
  std::uint64_t rid = 0;
  std::string owner_window;  // hears "menu-event" for this item

  bool is_container() const { return kind == ItemKind::Menu || kind == ItemKind::Submenu; }
  // Whether `other` is this node or lies anywhere below it.
  bool holds(const MenuNode* other) const;
  Json ref() const;  // {rid, id, kind}
};

// One lock for every menu: pages edit menus from worker threads while the
// main thread builds them.
std::mutex& menu_mutex();

// Children edits. Each answers an error text, or nothing on success.
std::optional<std::string> insert_items(MenuNode& parent, const std::vector<std::shared_ptr<MenuNode>>& items,
                                        std::size_t position);
std::shared_ptr<MenuNode> remove_item_at(MenuNode& parent, std::size_t position);
bool remove_item(MenuNode& parent, const MenuNode* item);

}  // namespace shell::modules
