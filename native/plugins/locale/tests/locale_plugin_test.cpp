#include "plugins/locale/locale_plugin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "plugins/window/tests/fake_shell.h"

namespace {

using locale_names::bcp47_from_posix;
using locale_names::locale_from_environment;

TEST(LocaleTag, PosixNamesBecomeBcp47Tags) {
  struct Case {
    const char* posix;
    std::optional<std::string> tag;
  } cases[] = {
      {"he_IL.UTF-8", "he-IL"},
      {"en_US.UTF-8", "en-US"},
      {"en_US", "en-US"},
      {"de", "de"},
      {"sr_RS@latin", "sr-Latn-RS"},
      {"sr_RS.UTF-8@latin", "sr-Latn-RS"},
      {"uz_UZ@cyrillic", "uz-Cyrl-UZ"},
      {"ca_ES@valencia", "ca-ES"},  // a modifier that is no script is dropped
      {"de_DE@euro", "de-DE"},
      {"es_419.UTF-8", "es-419"},
      {"ast_ES", "ast-ES"},
      {"EN_us", "en-US"},
      {"C", std::nullopt},
      {"C.UTF-8", std::nullopt},
      {"POSIX", std::nullopt},
      {"", std::nullopt},
      {"en_", std::nullopt},
      {"e1_US", std::nullopt},
      {"en_USA", std::nullopt},
      {"/usr/share/locale", std::nullopt},
  };
  for (auto& c : cases) EXPECT_EQ(bcp47_from_posix(c.posix), c.tag) << c.posix;
}

TEST(LocaleTag, TheFirstNonEmptyVariableDecides) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    std::string answer;
  } cases[] = {
      {{}, "zh-CN"},
      {{{"LANG", "C"}}, "zh-CN"},
      {{{"LANG", "he_IL.UTF-8"}}, "he-IL"},
      {{{"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "he_IL.UTF-8"}}, "en-US"},
      {{{"LC_ALL", "sr_RS@latin"}, {"LC_MESSAGES", "en_US"}, {"LANG", "he_IL"}}, "sr-Latn-RS"},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "he_IL"}}, "he-IL"},
      {{{"LC_ALL", "POSIX"}, {"LANG", "he_IL"}}, "zh-CN"},
  };
  for (auto& c : cases) {
    auto getenv = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(locale_from_environment(getenv), c.answer) << ::testing::PrintToString(c.env);
  }
}

TEST(LocalePlugin, GetLocaleIsAnsweredBeforeTheHandlerReturns) {
  fake::App app;
  auto plugin = locale_plugin();
  ::setenv("LC_ALL", "he_IL.UTF-8", 1);
  auto c = fake::invoke(plugin, app, "get_locale", shell::Json{{"window", "x"}, {"appHandle", 1}});
  ASSERT_TRUE(c.handled);
  ASSERT_EQ(c.answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  auto a = c.answer.get();
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.value, shell::Json("he-IL"));

  // A change of the environment shows in the next answer.
  ::setenv("LC_ALL", "C", 1);
  auto again = fake::invoke(plugin, app, "get_locale");
  EXPECT_EQ(again.answer.get().value, shell::Json("zh-CN"));
  ::unsetenv("LC_ALL");

  EXPECT_FALSE(fake::invoke(plugin, app, "get_Locale").handled);
}

}  // namespace
