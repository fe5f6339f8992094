#pragma once
// The platform-free half of the paste plugin: which foreground windows are
// remembered, which keys each kind of program pastes and copies with, and
// the sequences of paste and copy over a small input interface that each
// platform provides.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/core/outcome.h"
#include "shell/core/plugin.h"

namespace shell {
class App;
}

namespace paste {

using WindowId = std::uint64_t;

enum class Key { Shift, Insert, Control, C, V };
enum class KeyDirection { Press, Release, Click };

const char* key_name(Key key);

// What the platform says about a window that came to the foreground.
struct ForegroundWindow {
  WindowId id = 0;
  std::string title;
};

// Every foreground window is remembered, the studio and the agent window
// included, except one titled exactly like the product and the clipboard
// panel (`panel`, 0 while it has no window): a paste goes out of the panel
// while it hides, so aiming at the panel would lose the paste.
bool should_remember(const ForegroundWindow& window, WindowId panel);

// `previous_window`: written by the hook on the main thread, read by paste.
class PreviousWindow {
 public:
  std::optional<WindowId> get() const;
  void set(WindowId id);

 private:
  mutable std::mutex mutex_;
  std::optional<WindowId> id_;
};
PreviousWindow& previous_window();

// The hook's callback: remembers `window` unless `should_remember` says no.
// Main thread (it reads the panel's window). Returns whether it did.
bool on_foreground_change(shell::App& app, const ForegroundWindow& window);

// Modifiers held around one key.
struct Chord {
  std::vector<Key> modifiers;
  Key key;
  bool operator==(const Chord&) const = default;
};

// The keys a program copies its selection and pastes the clipboard with;
// none where no key does so safely.
struct ProgramKeys {
  std::optional<Chord> copy;
  std::optional<Chord> paste;
};

// The program a window belongs to, by its class names (the instance name
// and the class under X11); either may be empty.
struct Program {
  std::string name;
  std::string kind;
};

// By the program's class names, case-insensitively. Terminals copy and
// paste with Shift added: their Ctrl+C interrupts the running command, and
// their Shift+Insert pastes the last mouse selection, which may run as a
// command. Most other programs paste with Ctrl+V; Shift+Insert is not a
// paste everywhere (GIMP ignores it).
ProgramKeys keys_of(const Program& program);

// What the program in front has selected, when it says so itself (under
// X11 its PRIMARY selection): its text, or only that its owner marked it
// as a secret never to be taken.
struct Selection {
  bool marked = false;
  std::string text;
};

// One command call's access to the desktop: foreground switching and keys.
class InputSession {
 public:
  virtual ~InputSession() = default;
  // Asks for `id` to become the foreground window and waits, within a bound,
  // until it has the focus; a refusal is not reported.
  virtual void activate(WindowId id) = 0;
  // The program whose window has the keyboard focus.
  virtual Program program_in_front() = 0;
  // The selection of the program in front, when that program holds one;
  // nothing when another program holds it or the owner did not answer.
  virtual std::optional<Selection> selection_in_front() = 0;
  // One key operation; false when the system refused it.
  virtual bool send(Key key, KeyDirection direction) = 0;
};

struct Desktop {
  // Opens a session for one call; nullptr and `error` when input cannot be synthesised.
  std::function<std::unique_ptr<InputSession>(std::string& error)> open;
  std::function<void(std::chrono::milliseconds)> sleep;
};

// Sends key operations and keeps track of held keys; whatever is still held
// when it goes away is released, so a failed call never leaves Shift down.
class KeySynthesiser {
 public:
  explicit KeySynthesiser(InputSession& session) : session_(session) {}
  ~KeySynthesiser();
  KeySynthesiser(const KeySynthesiser&) = delete;
  KeySynthesiser& operator=(const KeySynthesiser&) = delete;

  // Error text naming the refused step, or nothing.
  std::optional<std::string> press(Key key);
  std::optional<std::string> release(Key key);
  std::optional<std::string> click(Key key);

 private:
  std::optional<std::string> step(Key key, KeyDirection direction);
  InputSession& session_;
  std::vector<Key> held_;
};

inline constexpr std::chrono::milliseconds KEY_DELAY{100};

// Brings back the window in `previous` (when one is set), waits, types the
// paste key of the program in front; fails when that program has none.
shell::Outcome run_paste(const Desktop& desktop, const PreviousWindow& previous);
// Waits, then answers the selection of the program in front when it holds
// one ({"selection": text}, or {"marked": true} without its text); else
// types that program's copy key, when it has one, and answers null.
shell::Outcome run_copy(const Desktop& desktop);

// The plugin over a given desktop and hook installer (tests use fakes).
shell::Plugin paste_plugin(Desktop desktop, std::function<void(shell::App&)> install_hook);

}  // namespace paste
