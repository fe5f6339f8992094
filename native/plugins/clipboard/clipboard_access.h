#pragma once
// The seam between the plugin and the system clipboard. It speaks of what
// the clipboard offers, not of atoms or format numbers; the Linux layer
// lives in linux/, a fake in the tests.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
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

// What one clipboard change held, read as soon as it was announced: under
// X11 the previous owner's content is gone once the next copy takes over,
// so reading later, when the page asks, would lose fast copies.
struct Snapshot {
  std::uint64_t seq = 0;                        // given by the queue
  std::set<ClipboardFormat> offered;            // what the owner offered
  std::map<ClipboardFormat, Fetched> captured;  // what was read of it
  double notified_ms = 0;                       // wall clock, ms: the change's notice

  bool offers(ClipboardFormat f) const { return offered.count(f) > 0; }
  std::size_t bytes() const {
    std::size_t n = 0;
    for (const auto& [format, fetched] : captured) n += fetched.bytes.size();
    return n;
  }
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
  // Calls `on_change` once per clipboard update, in their order, with what
  // the change held, until stopped. Returns the failure text when it ended
  // on a failure instead of a stop message.
  //
  // A copy its owner marks as a secret (a password manager's) is passed over
  // unread: no call, only a log line saying so. Under X11 the mark is the
  // target "x-kde-passwordManagerHint" as is_secret_hint reads it, looked at
  // before any content is asked for; on Windows the same
  // is meant by the registered format "ExcludeClipboardContentFromMonitorProcessing"
  // (whatever it holds) and by "CanIncludeInClipboardHistory" holding the DWORD 0.
  virtual std::optional<std::string> run(const std::function<void(Snapshot&&)>& on_change) = 0;
};

using WatcherFactory = std::function<std::unique_ptr<ClipboardWatcher>()>;

// Where a copy is taken from: the clipboard, or the text selected in the
// focused program (the PRIMARY selection under X11; Windows has none).
enum class Source { Clipboard, Primary };

// One object per process; callers serialise on the plugin's lock.
class ClipboardAccess {
 public:
  virtual ~ClipboardAccess() = default;
  // Availability without reading data; any failure answers false.
  virtual bool has(ClipboardFormat format) = 0;
  // A content marked as a secret (see ClipboardWatcher::run) is never read:
  // the read fails with EACCES, and nothing of it is transferred.
  virtual Fetched read(ClipboardFormat format) = 0;
  // Whether what `source` holds now is marked as a secret; reads nothing
  // but the mark. False when nothing is there or it cannot be asked.
  virtual bool marked(Source source) = 0;
  // Replaces the whole clipboard with `offers`, in their order.
  virtual std::optional<ClipboardError> write(const std::vector<Offer>& offers) = 0;
  // Builds watchers; usable without the plugin's lock, from any thread.
  virtual WatcherFactory watcher_factory() = 0;
};

}  // namespace clipboard
