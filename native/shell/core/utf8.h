#pragma once

#include <cstddef>
#include <string_view>

namespace shell {

// Length of the well-formed UTF-8 sequence at `p` (before `end`), 0 when
// there is none: no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8_sequence_length(const unsigned char* p, const unsigned char* end);

// Whether every byte of `s` belongs to a well-formed sequence.
bool is_valid_utf8(std::string_view s);

}  // namespace shell
