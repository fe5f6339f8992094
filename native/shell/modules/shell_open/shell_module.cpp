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
       [opts](shell::Invocation& call) {
         std::string program;
         std::vector<std::string> args;
         bool sidecar = false;
         std::optional<std::string> cwd;
         if (auto e = shell::read_arg(call, "program", program)) return Outcome::failure(*e);
         if (auto e = shell::read_arg(call, "args", args)) return Outcome::failure(*e);
         if (auto e = shell::read_arg(call, "sidecar", sidecar)) return Outcome::failure(*e);
         if (auto e = shell::read_optional_arg(call, "cwd", cwd)) return Outcome::failure(*e);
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
       }},
      {"open", shell::RunOn::Task,
       [opts](shell::Invocation& call) {
         std::string link;
         if (auto e = shell::read_arg(call, "path", link)) return Outcome::failure(*e);
         if (auto e = shell::scope::check_link(link); !e.empty()) return Outcome::failure(e);
         if (auto e = opts->launcher->open_uri(link); !e.empty()) return Outcome::failure(e);
         return Outcome::success();
       }},
  };
  return shell::make_plugin("shell", std::move(commands));
}

}  // namespace shell::modules
