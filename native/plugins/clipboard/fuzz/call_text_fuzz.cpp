// A page's call as native code takes it in: pieces of JSON text, each
// converted by the engine on its own, joined, then read. Whatever the pieces
// and whatever the engine gave back, a call is taken only with every UTF-16
// unit the page measured, and the reader reads what the library reads.
//
// Input: one byte of piece length in bytes (0: the call in one piece), one
// byte saying what went wrong on the way (0: nothing; 1: a piece came back
// short, as the engine's conversion stops at half of a character; 2: a
// piece was measured holding half of one; 3: a piece came back longer), one
// byte naming that piece, then the call's text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/call_pieces.h"
#include "shell/core/json_text.h"
#include "shell/core/utf8.h"

namespace {

// Says which rule failed, for the report of a found input.
#define require(holds)                                  \
  do {                                                  \
    if (!(holds)) {                                     \
      std::fprintf(stderr, "broken: %s\n", #holds);    \
      std::abort();                                     \
    }                                                   \
  } while (0)

bool strings_valid(const shell::Json& v) {
  if (v.is_string()) return shell::is_valid_utf8(v.get_ref<const std::string&>());
  if (v.is_object()) {
    for (auto it = v.begin(); it != v.end(); ++it)
      if (!shell::is_valid_utf8(it.key()) || !strings_valid(it.value())) return false;
  }
  if (v.is_array()) {
    for (const auto& m : v)
      if (!strings_valid(m)) return false;
  }
  return true;
}

void read(std::string_view text) {
  const shell::JsonBounds bounds{64, 16};
  std::string over;
  auto bounded = shell::parse_json_text(text, bounds, over);
  auto whole = shell::parse_json_text(text);
  // The library refuses everything ours refuses, a lone surrogate included;
  // but it takes a NUL byte for the end of its input, where ours refuses it.
  const bool comparable = text.find('\0') == std::string_view::npos;
  auto library = shell::Json::parse(text.begin(), text.end(), nullptr, false);
  if (comparable) require(whole.has_value() == !library.is_discarded());
  if (bounded) require(over.empty() && whole && bounded->dump() == whole->dump());
  // Refused with no bound named: no JSON at all.
  if (!bounded && over.empty()) require(!whole);
  if (!whole) return;
  if (comparable) require(whole->dump() == library.dump());
  require(strings_valid(*whole));
  const std::string again = shell::dump_json_text(*whole);
  auto reread = shell::parse_json_text(again);
  require(reread && reread->dump() == whole->dump());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t piece = data[0];
  const int fault = data[1] % 4;
  const std::size_t faulty = data[2];
  std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
  // What the engine hands over is UTF-8 it wrote itself.
  const std::string call = shell::utf8_lossy(text);

  // The pieces as the bridge cuts them, never inside a character.
  std::vector<std::string_view> pieces;
  std::string_view rest = call;
  while (piece && rest.size() > piece) {
    std::size_t end = shell::utf8_char_start_before(rest, piece);
    if (end == 0)
      for (end = 1; !shell::is_utf8_char_start(rest, end);) ++end;
    pieces.push_back(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  pieces.push_back(rest);

  const std::size_t most = 1 << 12;
  shell::CallPieces joiner(most);
  std::string joined;
  double stated = 0;
  bool refused = false;
  for (std::size_t i = 0; i < pieces.size() && !refused; ++i) {
    shell::PostedLength posted{static_cast<double>(shell::utf16_length(pieces[i])), true};
    std::string converted(pieces[i]);
    if (fault && i == faulty % pieces.size()) {
      if (fault == 1) converted.resize(shell::utf8_char_start_before(converted, converted.size() / 2));
      if (fault == 2) posted.well_formed = false;
      if (fault == 3) converted += "\xF0\x9F\x98\x80";
    }
    std::string why = joiner.admit(posted);
    if (why.empty()) why = shell::CallPieces::check(converted, posted.units);
    if (!why.empty()) {
      joiner.clear();
      refused = true;
      break;
    }
    // Taken: every unit the page measured is in what was taken.
    require(shell::utf16_length(converted) == posted.units);
    joiner.add(converted, posted.units);
    joined += converted;
    stated += posted.units;
  }
  if (refused) {
    // Only a fault, or a call past the bound, is refused.
    require(fault || shell::utf16_length(call) > most);
  } else {
    // A call that lost or gained anything on the way is never taken.
    const std::string taken = joiner.take();
    require(taken == call && taken == joined && shell::utf16_length(taken) == stated);
    require(fault != 2 && fault != 3);
    read(taken);
  }
  require(!joiner.waiting());
  read(text);
  return 0;
}
