#pragma once
// The command bodies, on typed arguments already taken from the call.
#include <string>
#include <vector>

#include "plugins/clipboard/clipboard_state.h"
#include "shell/core/outcome.h"

namespace shell {
class App;
}

namespace clipboard {

shell::Outcome has_format(ClipboardState& state, ClipboardKind kind);

shell::Outcome read_text(ClipboardState& state);
shell::Outcome read_rtf(ClipboardState& state);
shell::Outcome read_html(ClipboardState& state);
shell::Outcome read_files(ClipboardState& state);
shell::Outcome read_image(ClipboardState& state, const std::string& path);

shell::Outcome write_text(ClipboardState& state, const std::string& value);
shell::Outcome write_rtf(ClipboardState& state, const std::string& text, const std::string& rtf);
shell::Outcome write_html(ClipboardState& state, const std::string& text, const std::string& html);
shell::Outcome write_files(ClipboardState& state, const std::vector<std::string>& value);
shell::Outcome write_image(ClipboardState& state, const std::string& value);

shell::Outcome start_listen(shell::App& app, ClipboardState& state);
shell::Outcome stop_listen(ClipboardState& state);

}  // namespace clipboard
