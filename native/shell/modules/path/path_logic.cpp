#include "path_logic.h"

namespace shell::modules::paths {

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string normalize(std::string_view path) {
  bool absolute = is_absolute(path);
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    if (part.empty() || part == ".") {
    } else if (part == "..") {
      if (!out.empty() && out.back() != "..")
        out.pop_back();
      else if (!absolute)
        out.push_back(part);
    } else {
      out.push_back(part);
    }
    i = j + 1;
  }
  std::string s = absolute ? "/" : "";
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (k) s += '/';
    s.append(out[k]);
  }
  return s.empty() ? "." : s;
}

std::string join(const std::vector<std::string>& parts) {
  std::string s;
  for (const auto& p : parts) {
    if (p.empty()) continue;
    if (!s.empty()) s += '/';
    s += p;
  }
  return normalize(s);
}

std::string resolve(const std::string& cwd, const std::vector<std::string>& parts) {
  std::string s = cwd;
  for (const auto& p : parts) {
    if (p.empty()) continue;
    s = is_absolute(p) ? p : s + "/" + p;
  }
  return normalize(s);
}

static std::string_view trim_trailing(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::string basename(std::string_view path, std::string_view ext) {
  path = trim_trailing(path);
  if (path == "/") return "";
  auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (!ext.empty() && name.size() > ext.size() && name.substr(name.size() - ext.size()) == ext)
    name.remove_suffix(ext.size());
  return std::string(name);
}

std::string dirname(std::string_view path) {
  path = trim_trailing(path);
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(trim_trailing(path.substr(0, slash)));
}

NameParts split_name(std::string_view path) {
  NameParts n;
  n.full = basename(path);
  auto dot = n.full.rfind('.');
  if (dot == std::string::npos || dot == 0 || n.full == "..") {
    n.stem = n.full;
  } else {
    n.stem = n.full.substr(0, dot);
    n.ext = n.full.substr(dot + 1);
  }
  return n;
}

std::map<std::string, std::string> parse_user_dirs(std::string_view text, const std::string& home) {
  std::map<std::string, std::string> dirs;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find('\n', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(i, end - i);
    i = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.rfind("XDG_", 0) != 0) continue;
    auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = line.substr(4, eq - 4);
    if (key.size() <= 4 || key.substr(key.size() - 4) != "_DIR") continue;
    key.remove_suffix(4);
    std::string_view value = line.substr(eq + 1);
    if (value.size() < 2 || value.front() != '"') continue;
    auto close = value.find('"', 1);
    if (close == std::string_view::npos) continue;
    value = value.substr(1, close - 1);
    std::string v;
    if (value.rfind("$HOME", 0) == 0) {
      v = home + std::string(value.substr(5));
    } else if (is_absolute(value)) {
      v = std::string(value);
    } else {
      continue;  // only "$HOME/…" and absolute paths are valid here
    }
    dirs[std::string(key)] = normalize(v);
  }
  return dirs;
}

}  // namespace shell::modules::paths
