#include "plugins/locale/locale_plugin.h"

#include "shell/core/args.h"

shell::Plugin locale_plugin() {
  return shell::make_plugin("mor-locale", {
      // Answered in the dispatcher: the page asks before it renders.
      {"get_locale", shell::RunOn::Inline,
       shell::takes([](shell::Invocation&) { return shell::Outcome::success(locale_names::system_locale()); })},
  });
}
