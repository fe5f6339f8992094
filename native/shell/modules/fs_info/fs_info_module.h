#pragma once
// "fs-info": facts about paths (metadata, names, sizes), gzip of one file,
// copies, and handing a path to the desktop (open it, or show it in the
// file manager).
#include <cstdint>
#include <memory>
#include <string>

#include "desktop_launcher.h"
#include "shell/core/json.h"
#include "shell/core/plugin.h"

namespace shell::modules {

// Its paths are file-system paths: each one passes `file_scope`, the file
// system module's scope, as that module's own paths do.
shell::Plugin fs_info_module(shell::CallScopes file_scope,
                             std::shared_ptr<DesktopLauncher> launcher = system_launcher());

// {size, name, fullName, extname, isDir, isExist}, the names of the path as
// `given`, the facts of the admitted `path`; a missing path is no error.
Json path_metadata(const std::string& given, const std::string& path, bool omit_size);
// A file's size, or the summed size of every file under a folder
// (symbolic links are not followed).
std::uint64_t total_size(const std::string& path);

// Opens the existing `path` with its application, or with `explorer` shows it selected in
// the file manager (a folder itself is opened when `enter_dir` is set too).
std::string open_path(DesktopLauncher& launcher, const std::string& path, bool explorer, bool enter_dir);

// gzip of one file into another (replaced whole). Error texts, empty on success.
std::string gzip_file(const std::string& source, const std::string& target);
std::string gunzip_file(const std::string& source, const std::string& target);

}  // namespace shell::modules
