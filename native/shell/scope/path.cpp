#include <filesystem>
#include <optional>

#include "shell/scope/checks.h"
#include "shell/scope/glob.h"
#include "shell/scope/values.h"

namespace shell::scope {
namespace {

// Lexically resolves "." and ".." of an absolute path; nullopt otherwise.
std::optional<std::string> normalized_absolute(std::string_view path) {
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos)
    return std::nullopt;
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view seg = path.substr(pos, end - pos);
    if (seg == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    pos = end + 1;
  }
  std::string out;
  for (auto p : parts) {
    out += '/';
    out += p;
  }
  return out.empty() ? "/" : out;
}

}  // namespace

PathCheck check_path(const CallScopes& scopes, std::string_view path, PathRules rules) {
  auto normal = normalized_absolute(path);
  if (!normal) return {{}, "path must be absolute: " + std::string(path)};
  GlobOptions options{.literal_separator = true, .literal_leading_dot = rules.literal_leading_dot};
  auto glob_of = [](const Json& v) -> std::optional<Glob> {
    auto text = pattern_of(v, "path");
    return text ? Glob::compile(*text) : std::nullopt;
  };
  auto fits = [&](const Json& v) {
    auto glob = glob_of(v);
    return glob && glob->matches(*normal, options);
  };
  auto blocks = [&](const Json& v) {
    auto glob = glob_of(v);
    return !glob || glob->matches(*normal, options);
  };
  if (any_deny(scopes, blocks) || !any_allow(scopes, fits))
    return {{}, "forbidden path: " + std::string(path)};
  return {std::move(*normal), {}};
}

PathCheck check_path_inside(std::string_view folder, std::string_view path) {
  auto root = normalized_absolute(folder);
  if (!root) return {{}, "folder must be absolute: " + std::string(folder)};
  // Characters of the folder's name that a pattern would read as wildcards
  // stand in classes of their own.
  std::string pattern;
  for (char c : *root) {
    if (c == '*' || c == '?' || c == '[') {
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  pattern += *root == "/" ? "**" : "/**";
  CallScopes scopes;
  scopes.global_allow.emplace_back(pattern);
  return check_path(scopes, path);
}

PathCheck check_real_path_inside(const std::vector<std::string>& folders, std::string_view path) {
  namespace fs = std::filesystem;
  const fs::path file{std::string(path)};
  std::error_code ec;
  const fs::path real_parent = fs::weakly_canonical(file.parent_path(), ec);
  const std::string real_file = ec ? std::string() : (real_parent / file.filename()).string();
  for (const auto& folder : folders) {
    auto as_written = check_path_inside(folder, path);
    if (!as_written.ok() || real_file.empty()) continue;
    fs::path real_folder = fs::weakly_canonical(folder, ec);
    if (ec) continue;
    if (check_path_inside(real_folder.string(), real_file).ok()) return as_written;
  }
  return {{}, "outside every folder it may be in: " + std::string(path)};
}

}  // namespace shell::scope
