#pragma once
// Every clipboard format once: the number it is saved under in the journal of
// held changes, and whether it is plain text. A journal outlives the build
// that wrote it, so a number, once given, is never changed or given again.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

#include "plugins/clipboard/clipboard_access.h"

namespace clipboard {

struct FormatEntry {
  ClipboardFormat format;
  std::uint8_t journal_number;
  bool text;  // plain text, as a change's announcement carries it
};

// In the order of the enum.
inline constexpr FormatEntry kFormatTable[] = {
    {ClipboardFormat::Text, 0, true},    {ClipboardFormat::Rtf, 1, false},    {ClipboardFormat::Html, 2, false},
    {ClipboardFormat::Png, 3, false},    {ClipboardFormat::Bitmap, 4, false}, {ClipboardFormat::Files, 5, false},
};

// Its place in the table. A format added to the enum and not here fails the
// build here (the switch covers every enumerator, warnings are errors for it).
constexpr std::size_t format_place(ClipboardFormat f) {
  switch (f) {
    case ClipboardFormat::Text: return 0;
    case ClipboardFormat::Rtf: return 1;
    case ClipboardFormat::Html: return 2;
    case ClipboardFormat::Png: return 3;
    case ClipboardFormat::Bitmap: return 4;
    case ClipboardFormat::Files: return 5;
  }
  return std::size(kFormatTable);
}

constexpr bool format_table_is_whole() {
  for (std::size_t i = 0; i < std::size(kFormatTable); ++i) {
    if (format_place(kFormatTable[i].format) != i) return false;
    // Numbers go into a 32-bit mask of the offered formats.
    if (kFormatTable[i].journal_number >= 32) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (kFormatTable[j].journal_number == kFormatTable[i].journal_number) return false;
  }
  return true;
}
static_assert(format_table_is_whole(), "every format once, in enum order, with a journal number of its own");

constexpr const FormatEntry& format_entry(ClipboardFormat f) { return kFormatTable[format_place(f)]; }

// The format saved under `number`; none for a number this build does not know.
constexpr std::optional<ClipboardFormat> format_of_journal_number(std::uint32_t number) {
  for (const FormatEntry& e : kFormatTable)
    if (e.journal_number == number) return e.format;
  return std::nullopt;
}

}  // namespace clipboard
