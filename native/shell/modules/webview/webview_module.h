#pragma once
// "webview": the webviews, one per window under the window's label. The
// developer tools open only when the build turned them on.
#include "shell/core/plugin.h"

namespace shell::modules {

shell::Plugin webview_module();

}  // namespace shell::modules
