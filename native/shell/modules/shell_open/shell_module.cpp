#include "shell_module.h"

#include <stdexcept>

#include "codec.h"
#include "program_runner.h"
#include "shell/core/args.h"
#include "shell/scope/checks.h"

namespace shell::modules {

using shell::Outcome;

shell::Plugin shell_module(ShellOptions options) {
  auto opts = std::make_shared<const ShellOptions>(std::move(options));
  std::vector<shell::Command> commands = {
      {"execute", shell::RunOn::Task,
       shell::takes(
       [opts](shell::Invocation& call, const std::string& program, const std::vector<std::string>& args, bool sidecar,
              const std::optional<std::string>& cwd) {
         if (auto e = shell::scope::check_program(call.scopes, program, sidecar, args); !e.empty()) return Outcome::failure(e);
         // A sidecar is the file of that name beside the executable, never a PATH lookup.
         std::string file = sidecar ? (opts->executable_dir / std::filesystem::path(program).filename()).string()
                                    : program;
         std::vector<std::string> argv{file};
         argv.insert(argv.end(), args.begin(), args.end());
         try {
           auto r = run_program(argv, cwd.value_or(""));
           Json out = {{"code", r.code ? Json(*r.code) : Json(nullptr)},
                       {"signal", r.signal ? Json(*r.signal) : Json(nullptr)},
                       {"stdout", utf8_lossy(r.stdout_text)},
                       {"stderr", utf8_lossy(r.stderr_text)}};
           return Outcome::success(std::move(out));
         } catch (const std::exception& e) {
           return Outcome::failure(e.what());
         }
       }, shell::arg<std::string>("program"), shell::arg<std::vector<std::string>>("args"), shell::arg<bool>("sidecar"),
       shell::optional_arg<std::string>("cwd"))},
      shell::task_command("open", [opts](const std::string& link) {
         if (auto e = shell::scope::check_link(link); !e.empty()) return Outcome::failure(e);
         if (auto e = opts->launcher->open_uri(link); !e.empty()) return Outcome::failure(e);
         return Outcome::success();
       }, shell::arg<std::string>("path")),
  };
  return shell::make_plugin("shell", std::move(commands));
}

}  // namespace shell::modules
