#include "shell_module.h"

#include <curl/curl.h>

#include <regex>
#include <stdexcept>

#include "codec.h"
#include "program_runner.h"
#include "shell/core/args.h"

namespace shell::modules {

using shell::Outcome;

std::string check_link(const std::string& link) {
  auto refuse = [&](const std::string& why) { return "refusing to open \"" + link + "\": " + why; };
  for (unsigned char c : link)
    if (c <= 0x20 || c == 0x7f) return refuse("a link may not hold spaces or control characters");
  auto colon = link.find(':');
  bool has_scheme = colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(link[0]));
  for (std::size_t i = 0; has_scheme && i < colon; ++i) {
    char c = link[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') has_scheme = false;
  }
  if (!has_scheme) return refuse("it is not a link; only http, https and mailto links are opened");
  std::string scheme = link.substr(0, colon);
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme == "mailto") return colon + 1 < link.size() ? "" : refuse("the mail address is empty");
  if (scheme != "http" && scheme != "https")
    return refuse("links of the scheme \"" + scheme + ":\" are not opened; only http, https and mailto links are");
  CURLU* url = curl_url();
  char* host = nullptr;
  bool ok = curl_url_set(url, CURLUPART_URL, link.c_str(), 0) == CURLUE_OK &&
            curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
  curl_free(host);
  curl_url_cleanup(url);
  return ok ? "" : refuse("it is not a valid web address");
}

namespace {

// One allow entry: {"name", "sidecar", "args"} where args is true (any),
// false (none) or a list of fixed texts and {"validator": regex}.
bool entry_admits(const Json& e, const std::string& program, bool sidecar, const std::vector<std::string>& args) {
  if (!e.is_object() || !e.contains("name") || e["name"] != program) return false;
  bool entry_sidecar = e.contains("sidecar") && e["sidecar"].is_boolean() && e["sidecar"].get<bool>();
  if (entry_sidecar != sidecar) return false;
  const Json rule = e.contains("args") ? e["args"] : Json(false);
  if (rule.is_boolean()) return rule.get<bool>() || args.empty();
  if (!rule.is_array() || rule.size() != args.size()) return false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Json& r = rule[i];
    if (r.is_string()) {
      if (r.get<std::string>() != args[i]) return false;
    } else if (r.is_object() && r.contains("validator") && r["validator"].is_string()) {
      try {
        if (!std::regex_match(args[i], std::regex(r["validator"].get<std::string>()))) return false;
      } catch (const std::regex_error&) {
        return false;
      }
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string check_program(const shell::CallScopes& scopes, const std::string& program, bool sidecar,
                          const std::vector<std::string>& args) {
  for (const auto& d : scopes.command_deny)
    if (d.is_object() && d.contains("name") && d["name"] == program)
      return "program not allowed: " + program;
  for (const auto& a : scopes.command_allow)
    if (entry_admits(a, program, sidecar, args)) return {};
  return "program not allowed by the scope: " + program + (sidecar ? " (sidecar)" : "") +
         " with the given arguments";
}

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
         if (auto e = check_program(call.scopes, program, sidecar, args); !e.empty()) return Outcome::failure(e);
         // A sidecar is the file of that name beside the executable, never a PATH lookup.
         std::string file = sidecar ? (opts->executable_dir / std::filesystem::path(program).filename()).string()
                                    : program;
         std::vector<std::string> argv{file};
         argv.insert(argv.end(), args.begin(), args.end());
         try {
           auto r = run_program(argv, cwd.value_or(""));
           Json out = {{"code", r.code ? Json(*r.code) : Json(nullptr)},
                       {"signal", r.signal ? Json(*r.signal) : Json(nullptr)},
                       {"stdout", to_valid_utf8(r.stdout_text)},
                       {"stderr", to_valid_utf8(r.stderr_text)}};
           return Outcome::success(std::move(out));
         } catch (const std::exception& e) {
           return Outcome::failure(e.what());
         }
       }},
      {"open", shell::RunOn::Task,
       [opts](shell::Invocation& call) {
         std::string link;
         if (auto e = shell::read_arg(call, "path", link)) return Outcome::failure(*e);
         if (auto e = check_link(link); !e.empty()) return Outcome::failure(e);
         if (auto e = opts->launcher->open_uri(link); !e.empty()) return Outcome::failure(e);
         return Outcome::success();
       }},
  };
  return shell::make_plugin("shell", std::move(commands));
}

}  // namespace shell::modules
