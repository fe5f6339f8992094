#pragma once
// The catalogues' type notation, read once: what TypeScript makes of a type
// and what kinds of value native code meets for it.
//
// The notation is close to TypeScript's: string, number, boolean, null,
// object, any; "literal" texts; T[]; [T] (a list of T); [a: T, b: U] (a pair
// or more); {key: T, opt?: T}; unions with |; a note in parentheses after a
// type ("string (base64)"); a trailing ? on an argument makes it optional.
// Named types come from a catalogue's "types".
#include <set>
#include <string>

namespace permgen {

struct TypeShape {
  std::string ts;          // the type in TypeScript
  bool optional = false;   // a trailing ?: the key may be left out (and then null too)
  bool nullable = false;   // null is one of the union's members
  // The kinds of the members other than null, in the command rows' terms:
  // "string", "number", "boolean", "string[]", "array", "object", "any".
  std::set<std::string> kinds;

  // The one kind a row must read: a member kind, "any" when any value goes,
  // "mixed" when the union holds several kinds, "null" for null alone.
  std::string kind() const;
};

// Reads `text`; a trailing ? is taken only when `argument` is set. Refuses
// what it cannot read, naming `where`.
TypeShape read_type(const std::string& text, const std::set<std::string>& names, const std::string& where,
                    bool argument = false);

}  // namespace permgen
