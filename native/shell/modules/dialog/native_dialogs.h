#pragma once
// The toolkit's dialogs. Each call comes from a worker thread and waits there
// until the user closes the dialog, which is modal to window `parent`.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialog_options.h"

namespace shell {
class App;
}

namespace shell::modules {

struct MessageBox {
  MessageOptions options;
  std::vector<std::string> buttons;  // the accepting one first
  bool question = false;
};

class NativeDialogs {
 public:
  virtual ~NativeDialogs() = default;
  // Whether the user chose the first button.
  virtual bool message(App& app, const std::string& parent, const MessageBox& box) = 0;
  // The chosen paths; nothing when the user cancelled.
  virtual std::optional<std::vector<std::string>> choose_files(App& app, const std::string& parent,
                                                               const FileOptions& options, bool saving) = 0;
};

// The dialogs of this platform (linux/: GTK).
std::shared_ptr<NativeDialogs> platform_dialogs();

}  // namespace shell::modules
