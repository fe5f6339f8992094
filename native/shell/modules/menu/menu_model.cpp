#include "menu_model.h"

#include <algorithm>

namespace shell::modules {

namespace {
const std::pair<ItemKind, const char*> kKinds[] = {
    {ItemKind::Menu, "Menu"},   {ItemKind::Submenu, "Submenu"}, {ItemKind::MenuItem, "MenuItem"},
    {ItemKind::Check, "Check"}, {ItemKind::Icon, "Icon"},       {ItemKind::Predefined, "Predefined"},
};
}

std::optional<ItemKind> parse_item_kind(const std::string& text) {
  for (auto [k, n] : kKinds)
    if (text == n) return k;
  return std::nullopt;
}

const char* item_kind_name(ItemKind k) {
  for (auto [kk, n] : kKinds)
    if (kk == k) return n;
  return "MenuItem";
}

bool MenuNode::holds(const MenuNode* other) const {
  if (other == this) return true;
  return std::any_of(children.begin(), children.end(), [&](const auto& c) { return c->holds(other); });
}

Json MenuNode::ref() const { return Json{{"rid", rid}, {"id", id}, {"kind", item_kind_name(kind)}}; }

std::mutex& menu_mutex() {
  static std::mutex m;
  return m;
}

std::optional<std::string> insert_items(MenuNode& parent, const std::vector<std::shared_ptr<MenuNode>>& items,
                                        std::size_t position) {
  if (!parent.is_container()) return std::string("only a menu or a submenu holds items");
  if (position > parent.children.size())
    return "position " + std::to_string(position) + " is past the end of a menu of " +
           std::to_string(parent.children.size()) + " items";
  for (const auto& item : items) {
    if (item->kind == ItemKind::Menu) return std::string("a menu cannot be an item; use a submenu");
    // A submenu inside itself would be shown without end.
    if (item->holds(&parent)) return std::string("a submenu cannot hold itself");
  }
  parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(position), items.begin(), items.end());
  return std::nullopt;
}

std::shared_ptr<MenuNode> remove_item_at(MenuNode& parent, std::size_t position) {
  if (position >= parent.children.size()) return nullptr;
  auto item = parent.children[position];
  parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(position));
  return item;
}

bool remove_item(MenuNode& parent, const MenuNode* item) {
  auto it = std::find_if(parent.children.begin(), parent.children.end(), [&](const auto& c) { return c.get() == item; });
  if (it == parent.children.end()) return false;
  parent.children.erase(it);
  return true;
}

}  // namespace shell::modules
