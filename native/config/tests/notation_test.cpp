#include <gtest/gtest.h>

#include <set>
#include <string>

#include "failure.h"
#include "notation.h"

namespace permgen {
namespace {

const std::set<std::string> kNames = {"Monitor"};

TEST(Notation, ReadsEachFormIntoTypeScriptAndTheKindARowReads) {
  struct Case {
    const char* text;
    bool argument;
    const char* ts;
    const char* kind;
    bool optional, nullable;
  } cases[] = {
      {"string", false, "string", "string", false, false},
      {"string (base64)", false, "string", "string", false, false},
      {"\"start\"|\"current\"|\"end\"", false, "\"start\" | \"current\" | \"end\"", "string", false, false},
      {"string?", true, "string", "string", true, false},
      {"string|null", true, "string | null", "string", false, true},
      {"null", false, "null", "null", false, true},
      {"any?", true, "unknown", "any", true, false},
      {"string|any", false, "string | unknown", "any", false, false},
      {"string|number", false, "string | number", "mixed", false, false},
      {"object", false, "Record<string, unknown>", "object", false, false},
      {"Monitor|null", false, "Monitor | null", "object", false, true},
      {"{x: number, y?: number}?", true, "{ x: number; y?: number; }", "object", true, false},
      {"{pos: {x: number}|null}", false, "{ pos: { x: number; } | null; }", "object", false, false},
      {"string[]", false, "Array<string>", "string[]", false, false},
      {"[string]", false, "Array<string>", "string[]", false, false},
      {"number[]", false, "Array<number>", "array", false, false},
      {"[{rid: number, kind: string}]", false, "Array<{ rid: number; kind: string; }>", "array", false, false},
      {"[number, number]", false, "[number, number]", "array", false, false},
      {"[x: number, y: number]", false, "[x: number, y: number]", "array", false, false},
      {"string (a path)[]", false, "Array<string>", "string[]", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TypeShape t = read_type(c.text, kNames, "test", c.argument);
    EXPECT_EQ(t.ts, c.ts);
    EXPECT_EQ(t.kind(), c.kind);
    EXPECT_EQ(t.optional, c.optional);
    EXPECT_EQ(t.nullable, c.nullable);
  }
}

TEST(Notation, RefusesWhatItCannotReadNamingWhere) {
  struct Case {
    const char* text;
    bool argument;
    const char* why;
  } cases[] = {
      {"Unknown", false, "here: unknown type Unknown at 7 of type \"Unknown\""},
      {"string?", false, "here: unexpected text at 6 of type \"string?\""},  // an answer is never optional
      {"{x}", false, "here: field x has no type at 2 of type \"{x}\""},
      {"{x: number", false, "here: expected '}' at 10 of type \"{x: number\""},
      {"\"open", false, "here: unclosed text at 0 of type \"\"open\""},
      {"string (note", false, "here: unclosed note"},
      {"string number", true, "here: unexpected text at 7 of type \"string number\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      read_type(c.text, kNames, "here", c.argument);
      ADD_FAILURE() << "read";
    } catch (const Failure& f) {
      EXPECT_EQ(f.text.substr(0, std::string(c.why).size()), c.why);
    }
  }
}

}  // namespace
}  // namespace permgen
