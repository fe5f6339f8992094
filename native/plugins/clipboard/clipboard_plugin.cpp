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
using shell::Outcome;

// The managed state, read before any argument: a command that comes before
// set-up fails without touching anything.
std::shared_ptr<ClipboardState> managed_state(shell::ArgReader& in) {
  auto state = in.call().app ? in.call().app->state<ClipboardState>() : nullptr;
  in.read([&]() -> std::optional<std::string> {
    if (state) return std::nullopt;
    return "the clipboard is not set up yet; command " + in.call().command + " ran before it";
  });
  return state;
}

// Runs a body with the managed state; a body that throws answers with the
// failure's text (the lock it held, if any, is poisoned by then).
template <class F>
auto on_state(F body) {
  return [body = std::move(body)](const std::shared_ptr<ClipboardState>& state, auto&... values) -> Outcome {
    try {
      return body(*state, values...);
    } catch (const std::exception& e) {
      return Outcome::failure(e.what());
    } catch (...) {
      return Outcome::failure("command failed");
    }
  };
}

auto has(ClipboardKind kind) {
  return [kind](ClipboardState& s, const clipboard::Change& change) { return clipboard::has_format(s, kind, change); };
}

Outcome read_text_from(ClipboardState& s, const clipboard::Change& change, const std::optional<std::uint64_t>& start) {
  return clipboard::read_text(s, change, start);
}

Outcome read_change(ClipboardState& s, std::uint64_t seq, const std::optional<std::uint64_t>& start,
                    const std::optional<bool>& plain) {
  return clipboard::read_change(s, seq, start, plain.value_or(false));
}

Outcome start_listen(ClipboardState& s, shell::App& app) { return clipboard::start_listen(app, s); }

// A list of change numbers: one that is not a whole number of zero or more
// refuses the call, and nothing is let go.
struct ChangeNumbers {
  using type = std::vector<std::uint64_t>;
  std::string_view key;
  std::optional<std::string> read(const shell::Invocation& call, type& out) const {
    shell::Json list;
    if (auto e = shell::read_arg(call, key, list)) return e;
    if (!list.is_array()) return shell::args_error(call.command, key, shell::type_mismatch_detail(list, "a sequence"));
    out.reserve(list.size());
    for (const shell::Json& n : list) {
      if (!n.is_number_unsigned() && !(n.is_number_integer() && n.get<std::int64_t>() >= 0))
        return shell::args_error(call.command, key, shell::type_mismatch_detail(n, "u64"));
      out.push_back(n.get<std::uint64_t>());
    }
    return std::nullopt;
  }
  void declare(std::vector<shell::ArgDecl>& out) const { out.push_back({std::string(key), "array", false}); }
};

std::vector<Command> clipboard_commands() {
  using shell::arg;
  using shell::task_command;
  const auto state = shell::reads({}, managed_state);
  const auto app = shell::reads({}, [](shell::ArgReader& in) -> shell::App& { return *in.call().app; });
  // The optional "seq" names the change the page is reading.
  const auto change = shell::optional_arg<std::uint64_t>("seq");
  const auto text = arg<std::string>("text");
  return {
      task_command("start_listen", on_state(start_listen), state, app),
      task_command("stop_listen", on_state(clipboard::stop_listen), state),
      task_command("held_changes", on_state(clipboard::held_changes), state),
      task_command("ack_change", on_state(clipboard::ack_change), state, arg<std::uint64_t>("seq")),
      task_command("ack_changes", on_state(clipboard::ack_changes), state, ChangeNumbers{"seqs"}),
      task_command("has_files", on_state(has(ClipboardKind::Files)), state, change),
      task_command("has_image", on_state(has(ClipboardKind::Image)), state, change),
      task_command("has_html", on_state(has(ClipboardKind::Html)), state, change),
      task_command("has_rtf", on_state(has(ClipboardKind::Rtf)), state, change),
      task_command("has_text", on_state(has(ClipboardKind::Text)), state, change),
      task_command("is_marked", on_state(clipboard::is_marked), state, shell::optional_arg<std::string>("selection")),
      task_command("read_files", on_state(clipboard::read_files), state, change),
      task_command("read_image", on_state(clipboard::read_image), state, arg<std::string>("path"), change),
      task_command("read_html", on_state(clipboard::read_html), state, change),
      task_command("read_rtf", on_state(clipboard::read_rtf), state, change),
      task_command("read_text", on_state(read_text_from), state, change, shell::optional_arg<std::uint64_t>("start")),
      task_command("read_change", on_state(read_change), state, arg<std::uint64_t>("seq"),
                   shell::optional_arg<std::uint64_t>("start"), shell::optional_arg<bool>("plain")),
      task_command("write_files", on_state(clipboard::write_files), state, arg<std::vector<std::string>>("value")),
      task_command("write_image", on_state(clipboard::write_image), state, arg<std::string>("value")),
      task_command("write_html", on_state(clipboard::write_html), state, text, arg<std::string>("html")),
      task_command("write_rtf", on_state(clipboard::write_rtf), state, text, arg<std::string>("rtf")),
      task_command("write_text", on_state(clipboard::write_text), state, arg<std::string>("value")),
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
      state->snapshots->keep_on_disk(std::move(journal), std::move(restored));
      // An exit lets the page's acknowledgements on their way arrive first:
      // each change it has written and not yet acknowledged would otherwise
      // be taken up again by the next start.
      app.wait_before_exit([snapshots = state->snapshots] { return snapshots->held() > 0; });
    }
    app.manage(state);
    app.provide_texts(clipboard::kChangeTextSource, [weak = std::weak_ptr<ClipboardState>(state)](std::uint64_t seq) {
      auto s = weak.lock();
      return s ? clipboard::held_change_text(*s, seq) : nullptr;
    });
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
