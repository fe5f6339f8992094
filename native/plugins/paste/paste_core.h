#pragma once
// The platform-free half of the paste plugin: which foreground windows are
// remembered, and the key sequences of paste and copy over a small input
// interface that each platform provides.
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

enum class Key { Shift, Insert, Control, C };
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

// One command call's access to the desktop: foreground switching and keys.
class InputSession {
 public:
  virtual ~InputSession() = default;
  // Asks for `id` to become the foreground window and waits, within a bound,
  // until it has the focus; a refusal is not reported.
  virtual void activate(WindowId id) = 0;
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

// Brings back the window in `previous` (when one is set), waits, types Shift+Insert.
shell::Outcome run_paste(const Desktop& desktop, const PreviousWindow& previous);
// Waits, types Control+C into the window in front.
shell::Outcome run_copy(const Desktop& desktop);

// The plugin over a given desktop and hook installer (tests use fakes).
shell::Plugin paste_plugin(Desktop desktop, std::function<void(shell::App&)> install_hook);

}  // namespace paste
