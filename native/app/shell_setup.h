#pragma once
// The program's own callbacks into the shell: the set-up hook, the
// close-to-hide window policy and the second-start handler.
#include <string>
#include <vector>

#include "shell/core/app.h"
#include "shell/core/builder.h"

namespace tervox {

std::string on_setup(shell::App& app);
void hide_on_close(shell::App& app, shell::Window& window, shell::WindowEvent& event);
void on_second_instance(shell::App& app, const std::vector<std::string>& args, const std::string& cwd);

// ["a", "b\"c"] — each argument quoted, with \, " and control characters escaped.
std::string format_argument_list(const std::vector<std::string>& args);
std::string second_instance_line(const std::vector<std::string>& args);

}  // namespace tervox
