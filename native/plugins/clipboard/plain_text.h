#pragma once
// The plain text of rich clipboard content, for a copy whose owner offered
// HTML or RTF and no text: the history keeps and searches the text, and a
// copy without one would be lost. Pure functions, no I/O; they aim at the
// reading a user sees, not at a full renderer.
#include <string>
#include <string_view>

namespace clipboard {

// UTF-8 HTML to its text: tags dropped (the contents of script, style,
// title, textarea and template too), character references decoded, runs of
// white space folded to one space outside <pre>, a line break for <br> and
// at the edges of block elements, a tab after each table cell.
std::string plain_text_of_html(std::string_view html);

// RTF to its text: destinations that hold no document text (font and colour
// tables, style sheets, pictures, field instructions, \* groups) skipped,
// \par and \line as line breaks, \tab and \cell as tabs, \uN with its
// fallback skipped, \'hh in the document's ANSI code page (1252 and the
// Hebrew letters of 1255; other pages as 1252).
std::string plain_text_of_rtf(std::string_view rtf);

}  // namespace clipboard
