#pragma once
// "dialog": message, question and file dialogs, modal to the calling
// window. A command answers when the user closes its dialog.
#include "shell/core/plugin.h"

namespace shell::modules {

shell::Plugin dialog_module();

}  // namespace shell::modules
