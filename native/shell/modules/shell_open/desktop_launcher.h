#pragma once
// Handing things to the desktop: the user's default application for a URI,
// and the file manager's "show this item" request.
#include <memory>
#include <string>

namespace shell::modules {

class DesktopLauncher {
 public:
  virtual ~DesktopLauncher() = default;
  // Opens `uri` with its default application. An error text, empty on success.
  virtual std::string open_uri(const std::string& uri) = 0;
  // Shows the file `uri` selected in its folder. An error text, empty on success.
  virtual std::string show_item(const std::string& uri) = 0;
};

// GIO's default handlers and the freedesktop FileManager1 D-Bus service.
std::shared_ptr<DesktopLauncher> system_launcher();

// Opens nothing: appends "open <uri>" or "show <uri>" to the file at `path`
// (the test program's stand-in for the desktop).
std::shared_ptr<DesktopLauncher> recording_launcher(std::string path);

// "file://" URI of an absolute path, percent-encoded.
std::string file_uri(const std::string& path);

}  // namespace shell::modules
