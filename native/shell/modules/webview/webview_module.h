#pragma once
// "webview": the webviews, one per window under the window's label. The
// developer tools open only when the build turned them on.
#include <memory>

#include "native_webviews.h"
#include "shell/core/plugin.h"

namespace shell::modules {

shell::Plugin webview_module(std::shared_ptr<NativeWebviews> native = platform_webviews());

}  // namespace shell::modules
