#include "macos_permissions_module.h"

#include "shell/core/args.h"

namespace shell::modules {

shell::Plugin macos_permissions_module() {
  auto granted = takes([](Invocation&) { return Outcome::success(true); });
  auto nothing = takes([](Invocation&) { return Outcome::success(); });
  return make_plugin("macos-permissions", {
                                              {"check_accessibility_permission", RunOn::Task, granted},
                                              {"check_full_disk_access_permission", RunOn::Task, granted},
                                              {"request_accessibility_permission", RunOn::Task, nothing},
                                              {"request_full_disk_access_permission", RunOn::Task, nothing},
                                          });
}

}  // namespace shell::modules
