#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "desktop_launcher.h"

namespace shell::modules {

namespace {

// Stands in for the desktop in the test program: what would have been opened
// is written down, one line each, and nothing is started, so a test run on a
// desktop with a file manager or a browser installed neither opens them nor
// waits for them.
class RecordingLauncher : public DesktopLauncher {
 public:
  explicit RecordingLauncher(std::string path) : path_(std::move(path)) {}
  std::string open_uri(const std::string& uri) override { return record("open", uri); }
  std::string show_item(const std::string& uri) override { return record("show", uri); }

 private:
  std::string record(const char* what, const std::string& uri) {
    std::lock_guard lock(mutex_);
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot record " + uri + ": " + std::strerror(errno);
    std::string line = std::string(what) + " " + uri + "\n";
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    return ok ? std::string() : "cannot record " + uri;
  }

  std::string path_;
  std::mutex mutex_;
};

}  // namespace

std::shared_ptr<DesktopLauncher> recording_launcher(std::string path) {
  return std::make_shared<RecordingLauncher>(std::move(path));
}

}  // namespace shell::modules
