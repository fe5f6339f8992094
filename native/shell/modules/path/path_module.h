#pragma once
// "path": path arithmetic and the known folders (application data,
// downloads, resources, …) for the pages.
#include <filesystem>
#include <optional>
#include <string>

#include "shell/core/app_dirs.h"
#include "shell/core/plugin.h"

namespace shell::modules {

struct PathFolders {
  shell::AppDirs app;                  // per-user folders of the application
  std::filesystem::path resource_dir;  // bundled files beside the program
};

shell::Plugin path_module(PathFolders folders);

// The folder named `directory` ("appData", "download", "resource", …);
// nullopt for an unknown name; an error text when the folder is unknown here.
struct KnownFolder {
  std::optional<std::string> path;
  std::string error;
};
KnownFolder known_folder(const PathFolders& folders, const std::string& directory);

}  // namespace shell::modules
