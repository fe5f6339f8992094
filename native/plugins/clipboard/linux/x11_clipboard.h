#pragma once
// The clipboard over the X11 CLIPBOARD selection.
#include <memory>
#include <string>

#include "plugins/clipboard/clipboard_access.h"

namespace clipboard {

struct X11ClipboardOptions {
  std::string display;             // empty: $DISPLAY
  int reply_timeout_ms = 1000;     // silence after which an owner counts as hung
  size_t incr_chunk = 256 * 1024;  // larger answers go out incrementally
};

// nullptr with `error` set when there is no display or XFixes is missing.
std::unique_ptr<ClipboardAccess> make_x11_clipboard(std::string& error, const X11ClipboardOptions& options = {});

}  // namespace clipboard
