#include "plugins/paste/paste_core.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "plugins/window/window_plugin.h"
#include "shell/core/app.h"
#include "shell/core/args.h"

namespace paste {

const char* key_name(Key key) {
  switch (key) {
    case Key::Shift: return "Shift";
    case Key::Insert: return "Insert";
    case Key::Control: return "Control";
    case Key::C: return "C";
    case Key::V: return "V";
  }
  return "?";
}

namespace {

// Terminals that copy with Ctrl+Shift+C and paste the clipboard with Ctrl+Shift+V.
constexpr std::string_view SHIFTED_TERMINALS[] = {
    "xfce4-terminal", "gnome-terminal", "gnome-terminal-server", "mate-terminal", "lxterminal", "tilix",
    "terminator",     "sakura",         "guake",                 "tilda",         "qterminal",  "konsole",
    "kitty",          "alacritty",      "terminology",           "st",            "st-256color", "roxterm",
    "kgx",            "org.gnome.console", "foot",               "wezterm",       "org.wezfurlong.wezterm",
};
// Terminals with no key for the clipboard: Ctrl+Shift+C is Ctrl+C there, and
// Shift+Insert pastes the last mouse selection.
constexpr std::string_view KEYLESS_TERMINALS[] = {"xterm", "uxterm", "urxvt", "rxvt", "rxvt-unicode"};
// Programs whose Ctrl+V is no paste but whose Shift+Insert pastes the clipboard.
constexpr std::string_view SHIFT_INSERT_PROGRAMS[] = {"emacs"};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

template <std::size_t N>
bool names(const Program& program, const std::string_view (&table)[N]) {
  const std::string name = lower(program.name), kind = lower(program.kind);
  for (std::string_view entry : table)
    if (name == entry || kind == entry) return true;
  return false;
}

}  // namespace

ProgramKeys keys_of(const Program& program) {
  if (names(program, KEYLESS_TERMINALS)) return {};
  if (names(program, SHIFTED_TERMINALS))
    return {Chord{{Key::Control, Key::Shift}, Key::C}, Chord{{Key::Control, Key::Shift}, Key::V}};
  if (names(program, SHIFT_INSERT_PROGRAMS)) return {Chord{{Key::Control}, Key::C}, Chord{{Key::Shift}, Key::Insert}};
  return {Chord{{Key::Control}, Key::C}, Chord{{Key::Control}, Key::V}};
}

bool should_remember(const ForegroundWindow& window, WindowId panel) {
  return window.id != 0 && window.title != PRODUCT_TITLE && window.id != panel;
}

std::optional<WindowId> PreviousWindow::get() const {
  std::lock_guard lock(mutex_);
  return id_;
}

void PreviousWindow::set(WindowId id) {
  std::lock_guard lock(mutex_);
  id_ = id;
}

PreviousWindow& previous_window() {
  static PreviousWindow slot;
  return slot;
}

bool on_foreground_change(shell::App& app, const ForegroundWindow& window) {
  WindowId panel = 0;
  if (auto w = app.window(MAIN_WINDOW_LABEL)) panel = w->native_id();
  if (!should_remember(window, panel)) return false;
  previous_window().set(window.id);
  return true;
}

KeySynthesiser::~KeySynthesiser() {
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) (void)session_.send(*it, KeyDirection::Release);
}

std::optional<std::string> KeySynthesiser::step(Key key, KeyDirection direction) {
  if (session_.send(key, direction)) return std::nullopt;
  const char* verb = direction == KeyDirection::Press ? "press" : direction == KeyDirection::Release ? "release" : "click";
  return std::string("key event refused: ") + verb + " " + key_name(key);
}

std::optional<std::string> KeySynthesiser::press(Key key) {
  auto e = step(key, KeyDirection::Press);
  if (!e) held_.push_back(key);
  return e;
}

std::optional<std::string> KeySynthesiser::release(Key key) {
  auto e = step(key, KeyDirection::Release);
  // A refused release leaves the key for the destructor to try again.
  if (!e) held_.erase(std::remove(held_.begin(), held_.end(), key), held_.end());
  return e;
}

std::optional<std::string> KeySynthesiser::click(Key key) { return step(key, KeyDirection::Click); }

namespace {

// Overlapping calls would interleave their keys (Shift of one, C of the
// other); one sequence at a time.
std::mutex& sequence_mutex() {
  static std::mutex m;
  return m;
}

std::optional<std::string> type(KeySynthesiser& keys, const Chord& chord) {
  for (Key m : chord.modifiers)
    if (auto e = keys.press(m)) return e;
  if (auto e = keys.click(chord.key)) return e;
  for (auto it = chord.modifiers.rbegin(); it != chord.modifiers.rend(); ++it)
    if (auto e = keys.release(*it)) return e;
  return std::nullopt;
}

std::string describe(const Program& program) {
  return program.kind.empty() ? program.name.empty() ? std::string("the window in front") : program.name : program.kind;
}

}  // namespace

shell::Outcome run_paste(const Desktop& desktop, const PreviousWindow& previous) {
  std::lock_guard lock(sequence_mutex());
  std::string error;
  auto session = desktop.open(error);
  if (!session) return shell::Outcome::failure(error);
  // Read now, not when the call arrived: a call that waited for the one
  // before it goes back to the window remembered since.
  if (auto id = previous.get(); id && *id != 0) session->activate(*id);
  desktop.sleep(KEY_DELAY);
  const Program program = session->program_in_front();
  const ProgramKeys keys = keys_of(program);
  if (!keys.paste) return shell::Outcome::failure("no key pastes the clipboard in " + describe(program));
  KeySynthesiser synth(*session);
  if (auto e = type(synth, *keys.paste)) return shell::Outcome::failure(*e);
  return shell::Outcome::success();
}

shell::Outcome run_copy(const Desktop& desktop) {
  std::lock_guard lock(sequence_mutex());
  std::string error;
  auto session = desktop.open(error);
  if (!session) return shell::Outcome::failure(error);
  desktop.sleep(KEY_DELAY);
  // A selection the program holds is taken as it stands: no key, so nothing
  // is interrupted (a terminal's Ctrl+C stops its command).
  if (auto selection = session->selection_in_front()) {
    if (selection->marked) return shell::Outcome::success(shell::Json{{"marked", true}});
    return shell::Outcome::success(shell::Json{{"selection", selection->text}});
  }
  const ProgramKeys keys = keys_of(session->program_in_front());
  if (!keys.copy) return shell::Outcome::success();
  KeySynthesiser synth(*session);
  if (auto e = type(synth, *keys.copy)) return shell::Outcome::failure(*e);
  return shell::Outcome::success();
}

shell::Plugin paste_plugin(Desktop desktop, std::function<void(shell::App&)> install_hook) {
  auto d = std::make_shared<Desktop>(std::move(desktop));
  return shell::make_plugin(
      "mor-paste",
      {
          {"paste", shell::RunOn::Task, shell::takes([d](shell::Invocation&) { return run_paste(*d, previous_window()); })},
          {"copy", shell::RunOn::Task, shell::takes([d](shell::Invocation&) { return run_copy(*d); })},
      },
      [install_hook](shell::App& app) -> std::string {
        if (install_hook) install_hook(app);
        return {};  // start-up goes on without the hook
      });
}

}  // namespace paste
