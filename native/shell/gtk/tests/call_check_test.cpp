#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <fstream>
#include <string>
#include <utility>

#include "shell/core/json.h"
#include "shell/gtk/call_check.h"

namespace {

// The cases the front end's test runs with small limits, here with the build's.
shell::Json refusals() {
  std::ifstream in(CALL_REFUSALS);
  return shell::Json::parse(in);
}

std::string limits_script() {
  return "const limits={depth:" + std::to_string(shell::gtk::kMaxCallDepth) + ",size:" +
         std::to_string(shell::gtk::kMaxCallSize) + ",members:" + std::to_string(shell::gtk::kMaxCallMembers) + "};";
}

// Runs the page's check in a bare script engine on the value `expression` builds.
std::string check(const std::string& prelude, const std::string& expression) {
  JSCContext* context = jsc_context_new();
  std::string script = shell::gtk::call_check_script() + ";" + limits_script() + prelude + "String(unsendable(" + expression + "))";
  JSCValue* result = jsc_context_evaluate(context, script.c_str(), -1);
  JSCException* error = jsc_context_get_exception(context);
  std::string out = error ? std::string("threw: ") + jsc_exception_get_message(error) : "";
  if (!error) {
    char* text = jsc_value_to_string(result);
    out = text;
    g_free(text);
  }
  g_object_unref(result);
  g_object_unref(context);
  return out;
}

std::string said(std::string problem) {
  for (const auto& [name, value] : {std::pair{"{depth}", std::to_string(shell::gtk::kMaxCallDepth)},
                                    std::pair{"{size}", std::to_string(shell::gtk::kMaxCallSize)},
                                    std::pair{"{members}", std::to_string(shell::gtk::kMaxCallMembers)}})
    if (auto at = problem.find(name); at != std::string::npos) problem.replace(at, std::string(name).size(), value);
  return problem;
}

TEST(CallCheck, RefusesWhatTheChannelCannotCarryAndNamesItsPath) {
  const shell::Json all = refusals();
  const std::string prelude = all.at("prelude").get<std::string>();
  ASSERT_FALSE(all.at("cases").empty());
  for (const auto& c : all.at("cases")) {
    const std::string name = c.at("name").get<std::string>();
    std::string got = check(prelude, c.at("args").get<std::string>());
    if (c.at("problem").is_null())
      EXPECT_EQ(got, "null") << name;
    else
      EXPECT_NE(got.find(said(c.at("problem").get<std::string>())), std::string::npos) << name << ": " << got;
  }
}

}  // namespace
