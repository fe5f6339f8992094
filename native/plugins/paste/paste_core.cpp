#include "plugins/paste/paste_core.h"

#include <algorithm>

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
  }
  return "?";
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

shell::Outcome chord(const Desktop& desktop, const PreviousWindow* bring_back, Key modifier, Key key) {
  std::lock_guard lock(sequence_mutex());
  std::string error;
  auto session = desktop.open(error);
  if (!session) return shell::Outcome::failure(error);
  // Read now, not when the call arrived: a call that waited for the one
  // before it goes back to the window remembered since.
  if (bring_back)
    if (auto id = bring_back->get(); id && *id != 0) session->activate(*id);
  desktop.sleep(KEY_DELAY);
  KeySynthesiser keys(*session);
  if (auto e = keys.press(modifier)) return shell::Outcome::failure(*e);
  if (auto e = keys.click(key)) return shell::Outcome::failure(*e);
  if (auto e = keys.release(modifier)) return shell::Outcome::failure(*e);
  return shell::Outcome::success();
}

}  // namespace

shell::Outcome run_paste(const Desktop& desktop, const PreviousWindow& previous) {
  return chord(desktop, &previous, Key::Shift, Key::Insert);
}

shell::Outcome run_copy(const Desktop& desktop) { return chord(desktop, nullptr, Key::Control, Key::C); }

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
