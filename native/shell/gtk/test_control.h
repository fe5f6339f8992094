#pragma once
// Control channel for end-to-end tests, never part of the release program:
// a Unix socket that evaluates script in a window's page, lists windows and
// hands over the time marks of calls and events.
#include <string>

namespace shell::gtk {

class GtkShellApp;

// One JSON request per line: {"op":"call","label":"main","body":"return 1"},
// {"op":"windows"}, {"op":"marks"}, {"op":"exit","code":0}. One JSON answer
// line each. "marks" answers the marks noted since it was last asked, oldest
// first: [{mark, window, name, call, at}] (see call_marks.h; `at` in
// wall-clock ms). The first one switches the noting on and answers [].
void start_test_control(GtkShellApp& app, const std::string& socket_path);

// Notes the marks from now on, before any "marks" request: for the bench's
// start-up figures, which need the calls and steps of the first second.
void note_marks_now();

}  // namespace shell::gtk
