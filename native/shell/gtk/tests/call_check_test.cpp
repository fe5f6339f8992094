#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>

#include "shell/gtk/call_check.h"

namespace {

using shell::gtk::kMaxCallDepth;

// Runs the page's check in a bare script engine on the value `expression` builds.
std::string check(const std::string& expression) {
  JSCContext* context = jsc_context_new();
  std::string script = shell::gtk::call_check_script() +
                       ";function nested(n,leaf){let v=leaf===undefined?[]:leaf;for(let i=1;i<n;i++)v=[v];return v;}"
                       "const shared={a:1};const cyclic={name:'x'};cyclic.self=cyclic;"
                       "String(unsendable(" + expression + "))";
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

TEST(CallCheck, RefusesWhatTheChannelCannotCarryAndNamesItsPath) {
  const std::string limit = std::to_string(kMaxCallDepth);
  struct Case {
    const char* name;
    std::string args;
    std::string problem;  // "null" when the value is sent
  } cases[] = {
      {"plain values", "{text:'a',n:1.5,ok:true,none:null,gone:undefined,list:[1,'two',{three:3}]}", "null"},
      {"an object used twice is no cycle", "{a:shared,b:[shared,{c:shared}]}", "null"},
      {"a text that names a function", "{code:'()=>1'}", "null"},
      {"nesting at the limit", "{deep:nested(" + std::to_string(kMaxCallDepth - 1) + ")}", "null"},
      {"a function", "{onDone:()=>1}", "args.onDone is a function"},
      {"a symbol in a list", "{list:[1,2,3,Symbol('s')]}", "args.list[3] is a symbol"},
      {"a big integer deep inside", "{a:{b:[{c:10n}]}}", "args.a.b[0].c is a big integer"},
      {"a value that is itself a symbol", "Symbol('s')", "args is a symbol"},
      {"a cycle", "{entry:cyclic}", "args.entry.self refers back to itself"},
      {"a list that holds itself", "(()=>{const l=[1];l.push(l);return {l:l};})()", "args.l[1] refers back to itself"},
      {"the member after a closed list", "{a:[[1],[2]],b:()=>1}", "args.b is a function"},
      {"nesting one past the limit", "{deep:nested(" + limit + ")}", "is nested deeper than " + limit + " levels"},
      {"nesting of 100,000 lists", "nested(100000)", "args[0][0][0][0][0][0]\u2026[0][0][0][0] is nested deeper than " + limit + " levels"},
      {"a function under deep nesting", "nested(5000,[()=>1])", "[0][0][0][0] is a function"},
      {"a list of 2^32 - 1 holes", "{l:new Array(2**32-1)}", "args.l is too large to send: a call holds at most " + std::to_string(shell::gtk::kMaxCallSize)},
      {"members at the limit", "{l:new Array(" + std::to_string(shell::gtk::kMaxCallMembers - 1) + ")}", "null"},
      {"one member past the limit", "{l:new Array(" + std::to_string(shell::gtk::kMaxCallMembers) + ")}",
       "args.l has too many members to send: a call holds at most " + std::to_string(shell::gtk::kMaxCallMembers) + " members"},
      {"members spread over many objects", "{l:Array.from({length:1100},()=>Object.fromEntries(Array.from({length:1000},(_,i)=>['k'+i,0])))}",
       "has too many members to send"},
      {"a text one past the size limit", "{t:'x'.repeat(" + std::to_string(shell::gtk::kMaxCallSize + 1) + ")}", "args.t is too large"},
  };
  for (const auto& c : cases) {
    std::string got = check(c.args);
    if (c.problem == "null")
      EXPECT_EQ(got, "null") << c.name;
    else
      EXPECT_NE(got.find(c.problem), std::string::npos) << c.name << ": " << got;
  }
}

}  // namespace
