#pragma once
// "os": facts about the operating system the program runs on.
#include <optional>
#include <string>

#include "shell/core/plugin.h"

namespace shell::modules {

shell::Plugin os_module();

// A POSIX locale name ("he_IL.UTF-8", "en_US@euro") as a BCP-47 tag
// ("he-IL"); nullopt for "C", "POSIX" and empty names.
std::optional<std::string> bcp47_locale(const std::string& posix);
// The first non-empty of LC_ALL, LC_MESSAGES and LANG.
std::string locale_from_environment();

}  // namespace shell::modules
