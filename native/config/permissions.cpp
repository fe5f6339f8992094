#include "config/permissions.h"

#include <set>

namespace config {

std::vector<std::string> catalogued_commands(const PermissionCatalogue& catalogue) {
  std::set<std::string> names;
  for (const auto& [id, e] : catalogue.entries) {
    names.insert(e.allowed_commands.begin(), e.allowed_commands.end());
    names.insert(e.denied_commands.begin(), e.denied_commands.end());
  }
  return {names.begin(), names.end()};
}

std::set<std::string> native_event_names() {
  std::set<std::string> out;
  for (const auto& [name, event] : catalogue_events())
    if (event.native) out.insert(name);
  return out;
}

}  // namespace config
