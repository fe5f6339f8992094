#include "shell/core/call_pieces.h"

#include "shell/core/utf8.h"

namespace shell {

std::string CallPieces::admit(const PostedLength& posted) const {
  if (posted.units < 0 || units_ + posted.units > static_cast<double>(max_units_))
    return "call refused: its text is longer than " + std::to_string(max_units_) + " characters";
  // JSON.stringify escapes a lone surrogate of a value: one left bare is half
  // of a character that a cut of the text split.
  if (!posted.well_formed) return "call refused: its text holds half of a character (a lone surrogate)";
  return {};
}

std::string CallPieces::check(std::string_view bytes, double units) {
  const auto got = static_cast<double>(utf16_length(bytes));
  if (got == units) return {};
  return "call refused: its text did not arrive whole (" + std::to_string(static_cast<std::uint64_t>(got)) + " of " +
         std::to_string(static_cast<std::uint64_t>(units)) + " characters)";
}

void CallPieces::add(std::string_view bytes, double units) {
  text_ += bytes;
  units_ += units;
  ++pieces_;
}

std::string CallPieces::take() {
  std::string whole = std::move(text_);
  clear();
  return whole;
}

void CallPieces::clear() {
  std::string().swap(text_);
  units_ = 0;
  pieces_ = 0;
}

}  // namespace shell
