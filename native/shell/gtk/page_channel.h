#pragma once
// The page→native command channel: the bridge script every page starts with,
// the protocol of its calls' answers (GtkShellWindow::on_message), and the
// order in which the windows' calls are served.
#include <webkit2/webkit2.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shell/core/call_pieces.h"
#include "shell/core/json.h"

namespace shell::gtk {

class GtkShellWindow;

// A call's JSON text as the engine wrote it out, kept without another copy:
// copied again, a large one held the main thread for a further 300 ms.
class CallText {
 public:
  CallText() = default;
  explicit CallText(char* owned) : bytes_(owned), size_(owned ? std::strlen(owned) : 0) {}
  // A call that came in pieces, put together.
  explicit CallText(std::string whole) : whole_(std::move(whole)), joined_(true) {}
  explicit operator bool() const { return joined_ || bytes_ != nullptr; }
  std::string_view view() const { return joined_ ? std::string_view(whole_) : std::string_view{bytes_.get(), size_}; }

 private:
  struct Free {
    void operator()(char* p) const { g_free(p); }
  };
  std::unique_ptr<char, Free> bytes_;
  std::size_t size_ = 0;
  std::string whole_;
  bool joined_ = false;
};

// A call as it came from a page, waiting for its window's turn on the main
// thread (GtkShellApp::queue_call). One let go unserved unreferences its
// reply unanswered: the page it was for is gone.
struct PageCall {
  PageCall(std::weak_ptr<GtkShellWindow> w, std::uint64_t p, WebKitScriptMessageReply* r, std::uint64_t n)
      : window(std::move(w)), page(p), number(n), reply(webkit_script_message_reply_ref(r)) {}
  PageCall(PageCall&& o) noexcept
      : window(std::move(o.window)), page(o.page), text(std::move(o.text)), number(o.number), reply(o.reply) {
    o.reply = nullptr;
  }
  PageCall& operator=(PageCall&&) = delete;
  ~PageCall() {
    if (reply) webkit_script_message_reply_unref(reply);
  }
  // Hands the reference on the reply over to the caller.
  WebKitScriptMessageReply* take_reply() { return std::exchange(reply, nullptr); }

  std::weak_ptr<GtkShellWindow> window;
  std::uint64_t page;                // the document that called
  CallText text;                     // the call's JSON text; none when the page sent no text
  std::uint64_t number;              // the channel's count of calls, for the test program's marks
  WebKitScriptMessageReply* reply;
};

// The script world the message handler lives in: the page's own scripts
// cannot post to it, only the bridge's half that runs there.
constexpr const char* kBridgeWorld = "tervox-bridge";

// The bridge's source texts, made at build time from the front end's files.
const char* bridge_source();
const char* bridge_world_source();

// The script that gives the page `window.__TERVOX_IPC__`, with the values it
// reads at load.
std::string bridge_script(const std::string& label, bool transparent, const Json& page_values);
// The bridge's half in kBridgeWorld, with the key its calls must carry.
std::string bridge_world_script(const std::string& key);

}  // namespace shell::gtk
