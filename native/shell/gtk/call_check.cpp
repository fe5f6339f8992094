#include "shell/gtk/call_check.h"

namespace shell::gtk {

const std::size_t kMaxCallSize = std::size_t{TERVOX_MAX_CALL_MB} << 20;
const std::size_t kMaxCallText = 2 * kMaxCallSize + (std::size_t{1} << 20);

// The check itself is a front-end file, embedded at build time.
const char* call_check_source();

std::string call_check_script() {
  return "const unsendable=(" + std::string(call_check_source()) + ")({depth:" + std::to_string(kMaxCallDepth) +
         ",size:" + std::to_string(kMaxCallSize) + ",members:" + std::to_string(kMaxCallMembers) + "});";
}

}  // namespace shell::gtk
