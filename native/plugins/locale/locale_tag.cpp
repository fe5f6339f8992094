#include <cctype>

#include "plugins/locale/locale_plugin.h"

namespace locale_names {

namespace {

bool all_of(std::string_view s, int (*pred)(int)) {
  for (unsigned char c : s)
    if (!pred(c)) return false;
  return true;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

std::string upper(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// glibc writes the script of a locale as a modifier.
std::optional<std::string> script_of(std::string_view modifier) {
  auto m = lower(modifier);
  if (m == "latin" || m == "latn") return "Latn";
  if (m == "cyrillic" || m == "cyrl") return "Cyrl";
  if (m == "devanagari" || m == "deva") return "Deva";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> bcp47_from_posix(std::string_view name) {
  std::string_view modifier;
  if (auto at = name.find('@'); at != std::string_view::npos) {
    modifier = name.substr(at + 1);
    name = name.substr(0, at);
  }
  if (auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  std::string_view language = name, territory;
  if (auto us = name.find('_'); us != std::string_view::npos) {
    language = name.substr(0, us);
    territory = name.substr(us + 1);
  }
  if (language.size() < 2 || language.size() > 3 || !all_of(language, std::isalpha)) return std::nullopt;
  if (!territory.empty()) {
    bool letters = territory.size() == 2 && all_of(territory, std::isalpha);
    bool digits = territory.size() == 3 && all_of(territory, std::isdigit);
    if (!letters && !digits) return std::nullopt;
  } else if (name.size() != language.size()) {
    return std::nullopt;  // "en_" has an empty territory
  }
  std::string tag = lower(language);
  if (auto script = script_of(modifier)) tag += "-" + *script;
  if (!territory.empty()) tag += "-" + upper(territory);
  return tag;
}

std::string locale_from_environment(const std::function<const char*(const char*)>& getenv) {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(var);
    if (!value || !*value) continue;
    // The first one set decides, as it does for the C library.
    return bcp47_from_posix(value).value_or(FALLBACK_LOCALE);
  }
  return FALLBACK_LOCALE;
}

}  // namespace locale_names
