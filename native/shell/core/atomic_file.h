#pragma once
// Whole-file replacement that a crash cannot tear: the bytes go to a
// temporary file beside the target, are flushed to disk, and the temporary
// file is renamed over the target. Its callers word the failures their own way.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

struct ReplaceFailure {
  // "cannot create a temporary file for", "cannot set permissions of",
  // "cannot write", "cannot flush" or "cannot replace"
  std::string step;
  std::filesystem::path path;  // the file the step was about
  int error = 0;               // errno; 0 when the content's writer failed
  std::string detail;          // the writer's error text
};

// `fill` writes the content to the open descriptor and returns an error text
// (empty on success). The target's permissions are kept when it exists; a
// symbolic link is written through.
std::optional<ReplaceFailure> replace_file(const std::filesystem::path& target,
                                           const std::function<std::string(int fd)>& fill);

// Writes all of `bytes` to `fd`; an error text (errno left set), empty on success.
std::string write_all(int fd, std::string_view bytes);

}  // namespace shell
