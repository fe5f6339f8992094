#pragma once
// Control channel for end-to-end tests, never part of the release program:
// a Unix socket that evaluates script in a window's page and lists windows.
#include <string>

namespace shell::gtk {

class GtkShellApp;

// One JSON request per line: {"op":"call","label":"main","body":"return 1"},
// {"op":"windows"}, {"op":"exit","code":0}. One JSON answer line each.
void start_test_control(GtkShellApp& app, const std::string& socket_path);

}  // namespace shell::gtk
