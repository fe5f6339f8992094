#pragma once
// The file operations of the two file modules ("fs" and "fs-info"), each
// once, with the error texts the pages see, and the one way both read a
// path argument.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/core/atomic_file.h"
#include "shell/core/plugin.h"

namespace shell::modules {

// Reads path argument `key` and checks it against `scopes` with the "fs"
// configuration's leading-dot rule; `out` gets the normalized absolute path.
// The refusal is the scope's own text.
std::optional<std::string> read_path_arg(const shell::Invocation& call, const shell::CallScopes& scopes,
                                         std::string_view key, std::string& out);

// Whether anything stands at `path`; a symbolic link counts itself, so a
// dangling one exists (and can be removed).
bool path_exists(const std::string& path);

// Replaces `target` whole (shell/core/atomic_file.h). `fill` writes the
// content to the open descriptor and returns an error text. Returns an
// error text, empty on success.
std::string write_whole_file(const std::filesystem::path& target,
                             const std::function<std::string(int fd)>& fill);
std::string write_whole_file(const std::filesystem::path& target, std::string_view bytes);

// Copies the regular file `from` over `to` in the same way; `copied` gets
// the byte count. An error text, empty on success.
std::string copy_file_replacing(const std::filesystem::path& from, const std::filesystem::path& to,
                                std::uint64_t* copied = nullptr);

using shell::write_all;

}  // namespace shell::modules
