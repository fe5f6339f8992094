#pragma once
// JSON text of the page channel. Every call and every answer crosses it as
// text, and a copied megabyte of text is one string inside it: these read and
// write strings a run of plain bytes at a time instead of byte by byte. They
// give the same values and the same text as the library's own parse and
// dump(-1, ' ', false, replace).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shell/core/json.h"

namespace shell {

// nullopt when `text` is not exactly one JSON value (white space around it
// allowed), as the library's parse would refuse it.
std::optional<Json> parse_json_text(std::string_view text);

// What one value may hold: members of lists and objects in all, and nesting.
struct JsonBounds {
  std::size_t members;
  std::size_t depth;
};
// As above, but a value past `bounds` is refused as soon as the reading
// reaches the bound, with `over` saying which, and a text holding half of a
// character (a lone surrogate's escape) with `over` saying so; `over` is
// empty otherwise.
std::optional<Json> parse_json_text(std::string_view text, const JsonBounds& bounds, std::string& over);

// Compact text; invalid UTF-8 in strings becomes U+FFFD.
std::string dump_json_text(const Json& value);
void append_json_text(std::string& out, const Json& value);

}  // namespace shell
