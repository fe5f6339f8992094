#pragma once
// The command bodies, on typed arguments already taken from the call.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/clipboard/clipboard_state.h"
#include "shell/core/outcome.h"

namespace shell {
class App;
}

namespace clipboard {

// `change` names an announced change: the answer is about what that change
// held. Without it, about what the clipboard holds now.
using Change = std::optional<std::uint64_t>;

shell::Outcome has_format(ClipboardState& state, ClipboardKind kind, Change change = std::nullopt);

// Whether `selection` ("clipboard", the default, or "primary": the text
// selected in the focused program) holds a content marked as a secret,
// which nothing may read; asks the owner for nothing but the mark.
shell::Outcome is_marked(ClipboardState& state, const std::optional<std::string>& selection);

shell::Outcome read_text(ClipboardState& state, Change change = std::nullopt);
// The same, except that a change's text longer than `start` UTF-16 units
// is answered by its start, its whole length in UTF-16 units and a digest of
// it ({start, length, digest}): the page names the whole by
// held_change_text's source and the change's number where it sends it on.
shell::Outcome read_text(ClipboardState& state, Change change, std::optional<std::uint64_t> start);

// The source (App::provide_texts) of the held changes' texts, by number.
inline constexpr const char* kChangeTextSource = "clipboard-change";
// Change `seq`'s text as read_text answers it: while the change is held, or
// until it is acknowledged when it is among the last few texts read by their
// start; else null.
std::shared_ptr<const std::string> held_change_text(ClipboardState& state, std::uint64_t seq);

shell::Outcome read_rtf(ClipboardState& state, Change change = std::nullopt);
shell::Outcome read_html(ClipboardState& state, Change change = std::nullopt);
shell::Outcome read_files(ClipboardState& state, Change change = std::nullopt);
shell::Outcome read_image(ClipboardState& state, const std::string& path, Change change = std::nullopt);

// What a page needs of held change `seq` in one answer, in place of a probe
// per kind and a read: {kinds: {files, image, html, rtf, text}} as the has_*
// commands answer them, and the forms the history records of it, each as
// its own read answers it (`text` by its start past `start` units, as
// read_text does) or, when that read failed, its error under `failed`: the
// file list alone; nothing for an image without text (read_image saves it);
// else the text, with the HTML (or, without HTML, the rich text) unless
// `plain` (the history keeps the plain text alone). Fails when the change
// is no longer held.
shell::Outcome read_change(ClipboardState& state, std::uint64_t seq, std::optional<std::uint64_t> start, bool plain);

shell::Outcome write_text(ClipboardState& state, const std::string& value);
shell::Outcome write_rtf(ClipboardState& state, const std::string& text, const std::string& rtf);
shell::Outcome write_html(ClipboardState& state, const std::string& text, const std::string& html);
shell::Outcome write_files(ClipboardState& state, const std::vector<std::string>& value);
shell::Outcome write_image(ClipboardState& state, const std::string& value);

shell::Outcome start_listen(shell::App& app, ClipboardState& state);
shell::Outcome stop_listen(ClipboardState& state);

// The changes still owed to the history, oldest first, how many were let go
// past the held bound since the start, and how many an earlier run left
// (told once): {changes: [{seq, time, text?}], dropped, restored}; `text` as
// the change's event announces it.
shell::Outcome held_changes(ClipboardState& state);
// The page has stored change `seq` as a row, or dropped it on purpose.
shell::Outcome ack_change(ClipboardState& state, std::uint64_t seq);
// Lets every change of `seqs` go at once (a batch of rows the history stored).
shell::Outcome ack_changes(ClipboardState& state, const std::vector<std::uint64_t>& seqs);

// The payload of the change event: the change's number and when it was noticed.
shell::Json change_payload(std::uint64_t seq, double noticed_ms);

// The text of a change that holds a short text and nothing the history
// would record instead, as read_text answers it: it comes with the change's
// announcement and spares the page its probes and reads. Otherwise nullopt.
constexpr std::size_t kAnnouncedTextBytes = 4096;
std::optional<std::string> announced_text(const Snapshot& snapshot);

}  // namespace clipboard
