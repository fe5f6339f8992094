#pragma once
// The XDG autostart entry that starts the program at log-on.
#include <string>
#include <vector>

namespace shell::modules {

// One argument of an Exec line, quoted by the desktop-entry rules when it
// holds a reserved character, with "%" doubled.
std::string quote_exec_argument(const std::string& arg);
// The Exec value as it stands in the file: the quoted command line, then
// escaped as a string value (backslash, line breaks).
std::string exec_value(const std::string& program, const std::vector<std::string>& args);
std::string autostart_entry(const std::string& name, const std::string& program, const std::vector<std::string>& args);

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when it is unset or relative.
std::string autostart_folder();

}  // namespace shell::modules
