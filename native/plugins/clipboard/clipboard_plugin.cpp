#include "plugins/clipboard/clipboard_plugin.h"

#include <exception>

#include "plugins/clipboard/commands.h"
#include "plugins/clipboard/linux/x11_clipboard.h"
#include "shell/core/app.h"
#include "shell/core/args.h"
#include "shell/core/log.h"

namespace {

using clipboard::ClipboardKind;
using clipboard::ClipboardState;
using shell::Command;
using shell::Invocation;
using shell::Outcome;

// Runs a body with the managed state; a body that throws answers with the
// failure's text (the lock it held, if any, is poisoned by then).
template <class F>
Command command(const char* name, F body) {
  return Command{name, shell::RunOn::Task, [body](Invocation& call) -> Outcome {
                   auto state = call.app ? call.app->state<ClipboardState>() : nullptr;
                   if (!state)
                     return Outcome::failure("the clipboard is not set up yet; command " + call.command + " ran before it");
                   try {
                     return body(call, *state);
                   } catch (const std::exception& e) {
                     return Outcome::failure(e.what());
                   } catch (...) {
                     return Outcome::failure("command failed");
                   }
                 }};
}

// The optional "seq" names the change the page is reading.
std::optional<std::string> read_change(Invocation& call, clipboard::Change& change) {
  return shell::read_optional_arg(call, "seq", change);
}

Command has_command(const char* name, ClipboardKind kind) {
  return command(name, [kind](Invocation& call, ClipboardState& s) {
    clipboard::Change change;
    if (auto e = read_change(call, change)) return Outcome::failure(*e);
    return clipboard::has_format(s, kind, change);
  });
}

template <Outcome (*Read)(ClipboardState&, clipboard::Change)>
Command read_command(const char* name) {
  return command(name, [](Invocation& call, ClipboardState& s) {
    clipboard::Change change;
    if (auto e = read_change(call, change)) return Outcome::failure(*e);
    return Read(s, change);
  });
}

Command read_image_command() {
  return command("read_image", [](Invocation& call, ClipboardState& s) {
    std::string path;
    if (auto e = shell::read_arg(call, "path", path)) return Outcome::failure(*e);
    clipboard::Change change;
    if (auto e = read_change(call, change)) return Outcome::failure(*e);
    return clipboard::read_image(s, path, change);
  });
}

// Commands with "value" of one type.
template <class T, Outcome (*Write)(ClipboardState&, const T&)>
Command value_command(const char* name, const char* key) {
  return command(name, [key](Invocation& call, ClipboardState& s) {
    T value{};
    if (auto e = shell::read_arg(call, key, value)) return Outcome::failure(*e);
    return Write(s, value);
  });
}

// Commands with "text" first, then the rich form.
template <Outcome (*Write)(ClipboardState&, const std::string&, const std::string&)>
Command pair_command(const char* name, const char* rich_key) {
  return command(name, [rich_key](Invocation& call, ClipboardState& s) {
    std::string text, rich;
    if (auto e = shell::read_arg(call, "text", text)) return Outcome::failure(*e);
    if (auto e = shell::read_arg(call, rich_key, rich)) return Outcome::failure(*e);
    return Write(s, text, rich);
  });
}

std::vector<Command> clipboard_commands() {
  return {
      command("start_listen", [](Invocation& call, ClipboardState& s) { return clipboard::start_listen(*call.app, s); }),
      command("stop_listen", [](Invocation&, ClipboardState& s) { return clipboard::stop_listen(s); }),
      command("held_changes", [](Invocation&, ClipboardState& s) { return clipboard::held_changes(s); }),
      command("ack_change", [](Invocation& call, ClipboardState& s) {
        std::uint64_t seq = 0;
        if (auto e = shell::read_arg(call, "seq", seq)) return Outcome::failure(*e);
        return clipboard::ack_change(s, seq);
      }),
      command("ack_changes", [](Invocation& call, ClipboardState& s) {
        shell::Json list;
        if (auto e = shell::read_arg(call, "seqs", list)) return Outcome::failure(*e);
        if (!list.is_array()) return Outcome::failure(shell::args_error(call.command, "seqs", shell::type_mismatch_detail(list, "a sequence")));
        std::vector<std::uint64_t> seqs;
        seqs.reserve(list.size());
        for (const shell::Json& n : list) {
          if (!n.is_number_unsigned() && !(n.is_number_integer() && n.get<std::int64_t>() >= 0))
            return Outcome::failure(shell::args_error(call.command, "seqs", shell::type_mismatch_detail(n, "u64")));
          seqs.push_back(n.get<std::uint64_t>());
        }
        return clipboard::ack_changes(s, seqs);
      }),
      has_command("has_files", ClipboardKind::Files),
      has_command("has_image", ClipboardKind::Image),
      has_command("has_html", ClipboardKind::Html),
      has_command("has_rtf", ClipboardKind::Rtf),
      has_command("has_text", ClipboardKind::Text),
      read_command<clipboard::read_files>("read_files"),
      read_image_command(),
      read_command<clipboard::read_html>("read_html"),
      read_command<clipboard::read_rtf>("read_rtf"),
      read_command<clipboard::read_text>("read_text"),
      value_command<std::vector<std::string>, clipboard::write_files>("write_files", "value"),
      value_command<std::string, clipboard::write_image>("write_image", "value"),
      pair_command<clipboard::write_html>("write_html", "html"),
      pair_command<clipboard::write_rtf>("write_rtf", "rtf"),
      value_command<std::string, clipboard::write_text>("write_text", "value"),
  };
}

}  // namespace

shell::Plugin clipboard_plugin(ClipboardAccessFactory make_access, std::vector<std::filesystem::path> journal_folders) {
  auto clipboard_setup = [make_access = std::move(make_access),
                          folders = std::move(journal_folders)](shell::App& app) -> std::string {
    std::string error;
    auto access = make_access(error);
    if (!access) return error.empty() ? "the clipboard cannot be reached" : error;
    auto state = clipboard::new_clipboard_state(std::move(access));
    if (!folders.empty()) {
      // An earlier run's waiting copies come first, before any new one.
      std::vector<clipboard::Snapshot> restored;
      auto journal = clipboard::ChangeJournal::open(folders, restored);
      if (!journal) shell::log_warn("mor_clipboard::journal", "no folder takes the journal of held clipboard changes; they are kept in memory only");
      state->snapshots->keep_on_disk(std::move(journal), std::move(restored));
    }
    app.manage(state);
    // Copies are kept from here on, before any page exists: a page that is
    // still loading (or reloading) takes them up when it is ready.
    clipboard::start_listen(app, *state);
    return {};
  };
  return shell::make_plugin(CLIPBOARD_PLUGIN_ID, clipboard_commands(), std::move(clipboard_setup));
}

shell::Plugin clipboard_plugin(std::vector<std::filesystem::path> journal_folders) {
  return clipboard_plugin([](std::string& error) { return clipboard::make_x11_clipboard(error); },
                          std::move(journal_folders));
}
