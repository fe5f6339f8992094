#pragma once
// Pure rules for clipboard content: text decoding, the HTML description
// header, file lists and the fixed binary layouts. No I/O here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/utf8.h"

namespace clipboard {

using shell::is_valid_utf8;
using shell::utf8_lossy;
// Latin-1 (the X11 STRING target) to UTF-8.
std::string latin1_to_utf8(std::string_view bytes);
// UTF-8 to Latin-1; characters outside Latin-1 become '?'.
std::string utf8_to_latin1(std::string_view utf8);

// Plain text as the page gets it: lossy UTF-8, cut at the first NUL.
std::string clipboard_text(std::string_view bytes);
// `bytes` less the NULs its owner ended it with, as C strings end (and
// LibreOffice's HTML): a copy made again must read the same, and a stored
// NUL does not survive the history's text functions.
std::string_view without_trailing_nuls(std::string_view bytes);
// Rich text keeps every other byte, NULs inside included; only invalid
// UTF-8 is replaced.
inline std::string clipboard_rtf(std::string_view bytes) { return utf8_lossy(without_trailing_nuls(bytes)); }

// HTML bytes of any encoding as UTF-8, the way a browser picks it: a byte
// order mark (UTF-8, UTF-16LE/BE) first, then UTF-8 when the bytes are
// valid UTF-8, then the charset a <meta> tag declares, else windows-1252
// (the default for unlabelled HTML). UTF-16 without a mark is recognised by
// a NUL beside its first character. nullopt for a declared charset that is
// not one of those.
std::optional<std::string> html_to_utf8(std::string_view bytes);

// The HTML part of "HTML Format" data, framed by its StartHTML/EndHTML
// header lines; the whole text when the header names neither. nullopt when
// the offsets are unusable. `data` must already be valid UTF-8.
std::optional<std::string> html_from_clipboard(std::string_view data);

// Whether a password manager's hint ("x-kde-passwordManagerHint") marks a
// copy as a secret: "secret" in any case, with white space or NULs around
// it, in UTF-8 or UTF-16 (either order, with or without a byte order mark).
// A hint offered but not readable must count as secret too: the caller
// knows that, not the bytes.
bool is_secret_hint(std::string_view hint);

// "OSError(<code>): <message>", the message cut at its first CR or NUL.
std::string system_error_text(int code);
// "<message> (os error <code>)", how file-system failures read.
std::string io_error_text(int code);

// A file list as another program offered it: the local paths, in order,
// and how many entries were refused (not a local file URI).
struct FileList {
  std::vector<std::string> paths;
  std::size_t refused = 0;
};
// text/uri-list: one URI per line, CRLF (or LF) separated, '#' lines are
// comments. Each entry goes through shell::file_uri_to_path.
FileList parse_uri_list(std::string_view data);
// x-special/gnome-copied-files: a first line "copy" or "cut", then URIs.
FileList parse_gnome_copied_files(std::string_view data);
// Paths to a text/uri-list body: absolute paths become percent-encoded
// file: URIs, anything else goes as it stands; each line ends in CRLF.
std::string uri_list_from_paths(const std::vector<std::string>& paths);
// The same list in the x-special/gnome-copied-files form ("copy" first).
std::string gnome_copied_files_from_uri_list(std::string_view uri_list);

// A DROPFILES block (20-byte header, wide paths, closing NUL unit), the
// layout the Windows shell expects for a file-drop list.
std::string dropfiles_block(const std::vector<std::string>& paths);
// UTF-8 to UTF-16 code units, invalid bytes as U+FFFD.
std::u16string utf8_to_utf16(std::string_view utf8);

}  // namespace clipboard
