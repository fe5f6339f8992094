#pragma once
// The seam between the plugin and the system clipboard. It speaks of what
// the clipboard offers, not of atoms or format numbers; the Linux layer
// lives in linux/, a fake in the tests.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace clipboard {

// The five kinds the plugin deals in.
enum class ClipboardKind { Text, Rtf, Html, Image, Files };

// What one clipboard format carries. An image is offered as PNG and as a
// bitmap (a BMP file); the two count as one kind.
enum class ClipboardFormat {
  Text,    // UTF-8 text
  Rtf,     // rich text bytes
  Html,    // HTML bytes
  Png,     // a PNG file
  Bitmap,  // a BMP file or a bare device-independent bitmap
  Files,   // a text/uri-list body (CRLF lines)
};

// A failure of the system clipboard, as an errno-style code.
struct ClipboardError {
  int code = 0;
};

struct Fetched {
  std::string bytes;
  std::optional<ClipboardError> error;
  bool ok() const { return !error; }
};

struct Offer {
  ClipboardFormat format;
  std::string bytes;
};

// Sends one stop message to its watcher; harmless once the watcher is gone.
class WatcherStop {
 public:
  explicit WatcherStop(std::function<void()> send) : send_(std::move(send)) {}
  void stop() {
    if (send_) send_();
    send_ = nullptr;
  }

 private:
  std::function<void()> send_;
};

// Watches the clipboard for changes on the thread that runs it.
class ClipboardWatcher {
 public:
  virtual ~ClipboardWatcher() = default;
  virtual WatcherStop stop_handle() = 0;
  // Calls `on_change` once per clipboard update until stopped. Returns the
  // failure text when it ended on a failure instead of a stop message.
  virtual std::optional<std::string> run(const std::function<void()>& on_change) = 0;
};

using WatcherFactory = std::function<std::unique_ptr<ClipboardWatcher>()>;

// One object per process; callers serialise on the plugin's lock.
class ClipboardAccess {
 public:
  virtual ~ClipboardAccess() = default;
  // Availability without reading data; any failure answers false.
  virtual bool has(ClipboardFormat format) = 0;
  virtual Fetched read(ClipboardFormat format) = 0;
  // Replaces the whole clipboard with `offers`, in their order.
  virtual std::optional<ClipboardError> write(const std::vector<Offer>& offers) = 0;
  // Builds watchers; usable without the plugin's lock, from any thread.
  virtual WatcherFactory watcher_factory() = 0;
};

}  // namespace clipboard
