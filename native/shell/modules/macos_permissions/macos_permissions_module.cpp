#include "macos_permissions_module.h"

namespace shell::modules {

shell::Plugin macos_permissions_module() {
  auto granted = [](Invocation&) { return Outcome::success(true); };
  auto nothing = [](Invocation&) { return Outcome::success(); };
  return make_plugin("macos-permissions", {
                                              {"check_accessibility_permission", RunOn::Task, granted},
                                              {"check_full_disk_access_permission", RunOn::Task, granted},
                                              {"request_accessibility_permission", RunOn::Task, nothing},
                                              {"request_full_disk_access_permission", RunOn::Task, nothing},
                                          });
}

}  // namespace shell::modules
