#include "app/shell_setup.h"

#include <cstdio>
#include <cstdlib>

#include "plugins/window/window_plugin.h"

namespace tervox {

namespace {

[[noreturn]] void missing_window(int line) {
  // The wording and line numbers are the documented fatal report of a missing window; keep them.
  std::fprintf(stderr, "called `Option::unwrap()` on a `None` value at src\\lib line %d\n", line);
  std::fflush(stderr);
  std::_Exit(101);
}

}  // namespace

std::string on_setup(shell::App& app) {
  auto preference = app.window("preference");
  if (!preference) missing_window(13);
  auto agent = app.window("agent");
  if (!agent) missing_window(14);
  auto main = app.window("main");
  if (!main) missing_window(15);
  // Nothing to do on this platform with the three windows.
  return {};
}

void hide_on_close(shell::App&, shell::Window& window, shell::WindowEvent& event) {
  if (event.kind != shell::WindowEventKind::CloseRequested) return;
  window.hide();
  event.prevent_close();
}

std::string format_argument_list(const std::vector<std::string>& args) {
  std::string out = "[";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    out += '"';
    for (unsigned char c : args[i]) {
      switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20 || c == 0x7f) {
            char buf[12];
            std::snprintf(buf, sizeof buf, "\\u{%x}", c);
            out += buf;
          } else {
            out += static_cast<char>(c);
          }
      }
    }
    out += '"';
  }
  out += "]";
  return out;
}

std::string second_instance_line(const std::vector<std::string>& args) {
  return "a new app instance was opened with " + format_argument_list(args) +
         " and the deep link event was already triggered";
}

void on_second_instance(shell::App& app, const std::vector<std::string>& args, const std::string&) {
  std::string line = second_instance_line(args) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  show_main_window(app);
}

}  // namespace tervox
