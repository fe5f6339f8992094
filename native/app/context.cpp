#include "app/context.h"

#include "config/window_table.h"
#include "shell/core/embedded_assets.h"
#include "shell/core/dispatch.h"

#ifdef TERVOX_HAVE_ACCESS_TABLE
#include "config/access.h"
#endif

namespace tervox {

shell::ShellContext build_context() {
  shell::ShellContext c;
  c.identity = identity();
  c.package = package_information();
  c.windows = window_table();
  c.assets = &shell::embedded_assets();
  c.default_icon = &shell::default_window_icon();
  c.asset_scope_allow = {"**/*"};
  c.plugin_config = shell::Json{{"fs", {{"requireLiteralLeadingDot", false}}}};
#ifdef TERVOX_HAVE_ACCESS_TABLE
  c.admit = access_admit_fn();
#else
  // Until the access table is compiled in: the application's own pages only.
  c.admit = [](std::string_view key, std::string_view, std::string_view, const shell::CallOrigin& origin) {
    shell::Admission a;
    a.admitted = origin.local;
    if (!a.admitted) a.error = "Command " + std::string(key) + " not allowed from a remote page";
    return a;
  };
#endif
  return c;
}

}  // namespace tervox
