#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// Length of the well-formed UTF-8 sequence at `p` (before `end`), 0 when
// there is none: no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8_sequence_length(const unsigned char* p, const unsigned char* end);

// Whether every byte of `s` belongs to a well-formed sequence.
bool is_valid_utf8(std::string_view s);

// Where there is no well-formed sequence at `p`: the length of the longest
// start of one (at least 1), which one U+FFFD stands for.
std::size_t utf8_bad_length(const unsigned char* p, const unsigned char* end);

// The code point of the well-formed sequence of `length` bytes at `p`.
char32_t utf8_decode(const unsigned char* p, std::size_t length);

// `s` with each ill-formed sequence replaced by one U+FFFD: the program's one
// repair rule, so the same bytes read the same through every path.
std::string utf8_lossy(std::string_view s);

// Appends the UTF-8 form of `cp`. What UTF-8 cannot hold (a surrogate, as a
// lone one in UTF-16 text; a value past U+10FFFF) is written as one U+FFFD,
// as the repair rule above writes a bad sequence.
void append_utf8(std::string& out, char32_t cp);

// Whether `i` is where a character of `s` starts (or the end of `s`): a cut
// there splits no sequence.
bool is_utf8_char_start(std::string_view s, std::size_t i);

// The nearest character start at or before `i`: where to cut `s` to at most
// `i` bytes without splitting a character.
std::size_t utf8_char_start_before(std::string_view s, std::size_t i);

// The length of well-formed UTF-8 `s` in UTF-16 units, as a page counts a
// text: two for a character past U+FFFF, one for any other.
std::uint64_t utf16_length(std::string_view s);
// The start of well-formed UTF-8 `s` at most `units` UTF-16 units long,
// never half a pair.
std::string_view utf16_start(std::string_view s, std::uint64_t units);

}  // namespace shell
