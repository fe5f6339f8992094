#pragma once
// A window of the running application, as the shell's modules and plugins
// see it. Every method must be called on the main thread (App::run_on_main).
#include <cstdint>
#include <optional>
#include <string>

namespace shell {

struct Point {
  double x = 0, y = 0;
};
struct Size {
  double width = 0, height = 0;
};

// Toolkit data on a toolkit window naming a popup of ours (a context menu)
// while it is shown: the window's loss of focus to it is not a blur.
inline constexpr const char* kOwnPopupData = "shell-own-popup";

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;

  virtual bool show() = 0;
  virtual bool hide() = 0;
  virtual bool unminimize() = 0;
  virtual bool focus() = 0;
  virtual bool set_skip_taskbar(bool skip) = 0;

  virtual bool is_visible() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_focused() const = 0;
  // Whether the window, since it was last shown, had the focus and lost it
  // again: a loss of focus the page hears of late may belong to an earlier
  // showing, and must not hide the window shown since.
  virtual bool lost_focus_since_shown() const { return !is_focused(); }
  virtual std::string title() const = 0;
  virtual bool set_title(const std::string& title) = 0;

  // Physical pixels, like the window system reports them.
  virtual Point outer_position() const = 0;
  virtual Point inner_position() const = 0;
  virtual Size outer_size() const = 0;
  virtual Size inner_size() const = 0;
  virtual double scale_factor() const = 0;
  virtual bool set_position(Point physical) = 0;
  virtual bool set_size(Size logical) = 0;
  virtual bool center() = 0;
  virtual bool start_dragging() = 0;

  // The native window id (an X11 Window on Linux), 0 when not realised.
  virtual std::uint64_t native_id() const = 0;

  // States the window table fixes at creation or the window manager reports.
  virtual bool is_maximized() const { return false; }
  virtual bool is_fullscreen() const { return false; }
  virtual bool is_decorated() const { return true; }
  virtual bool is_resizable() const { return true; }
  virtual bool is_closable() const { return true; }
  virtual bool is_maximizable() const { return true; }
  virtual bool is_minimizable() const { return true; }
  virtual bool is_enabled() const { return true; }
};

}  // namespace shell
