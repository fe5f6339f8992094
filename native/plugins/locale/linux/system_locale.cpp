#include <cstdlib>

#include "plugins/locale/locale_plugin.h"

namespace locale_names {

std::string system_locale() {
  return locale_from_environment([](const char* name) { return std::getenv(name); });
}

}  // namespace locale_names
