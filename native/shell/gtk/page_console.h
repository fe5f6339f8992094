#pragma once
// The test program's switch that prints a page's console on standard output.
#include <webkit2/webkit2.h>

#include <string>

namespace shell::gtk {

// Each console.log/info/warn/error/debug of the pages of `ucm` becomes one line
// "CONSOLE <window label> <level>: <arguments>" on standard output; strings
// are printed as they stand, other values as JSON where they have a JSON form.
void forward_console_to_stdout(WebKitUserContentManager* ucm, const std::string& label);

}  // namespace shell::gtk
