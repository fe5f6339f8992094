#pragma once
// "mor-locale": the user's locale as a BCP 47 tag, answered at once.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/core/plugin.h"

shell::Plugin locale_plugin();

namespace locale_names {

// The answer when the system names no usable locale.
inline constexpr const char* FALLBACK_LOCALE = "zh-CN";

// "he_IL.UTF-8" → "he-IL", "sr_RS@latin" → "sr-Latn-RS". "C", "POSIX" and
// names that are not language[_territory][.codeset][@modifier] give nothing.
std::optional<std::string> bcp47_from_posix(std::string_view name);

// The first non-empty of LC_ALL, LC_MESSAGES and LANG, as `getenv` reports them.
std::string locale_from_environment(const std::function<const char*(const char*)>& getenv);

// The process's locale now (the environment, read anew on every call).
std::string system_locale();

}  // namespace locale_names
