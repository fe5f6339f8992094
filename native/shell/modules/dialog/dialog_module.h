#pragma once
// "dialog": message, question and file dialogs, modal to the calling
// window. A command answers when the user closes its dialog.
#include <memory>

#include "native_dialogs.h"
#include "shell/core/plugin.h"

namespace shell::modules {

shell::Plugin dialog_module(std::shared_ptr<NativeDialogs> native = platform_dialogs());

}  // namespace shell::modules
