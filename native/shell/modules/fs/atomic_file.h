#pragma once
// Whole-file replacement (shell/core/atomic_file.h) with the file modules'
// error texts.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "shell/core/atomic_file.h"

namespace shell::modules {

// `fill` writes the content to the open descriptor and returns an error text
// (empty on success). Returns an error text, empty on success. The target's
// permissions are kept when it exists; a symbolic link is written through.
std::string replace_file(const std::filesystem::path& target,
                         const std::function<std::string(int fd)>& fill);
std::string replace_file(const std::filesystem::path& target, std::string_view bytes);

// Copies the regular file `from` over `to` in the same way; `copied` gets
// the byte count. An error text, empty on success.
std::string copy_file_replacing(const std::filesystem::path& from, const std::filesystem::path& to,
                                std::uint64_t* copied = nullptr);

using shell::write_all;

}  // namespace shell::modules
