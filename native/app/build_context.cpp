#include "app/build_context.h"

#include "config/window_table.h"
#include "shell/core/embedded_assets.h"
#include "shell/core/dispatch.h"

#include <memory>

#include "config/access.h"

namespace tervox {

shell::ShellContext build_context() {
  shell::ShellContext c;
  c.identity = identity();
  c.windows = window_table();
  c.assets = &shell::embedded_assets();
  c.default_icon = &shell::default_window_icon();
  c.asset_scope = {.allow = {"**/*"}, .deny = {}, .require_literal_leading_dot = false};
  c.plugin_config = shell::Json{{"fs", {{"requireLiteralLeadingDot", false}}}};
  c.admit = config::admission_rule(std::make_shared<const config::AccessTable>(config::access_table()));
  return c;
}

}  // namespace tervox
