#pragma once
// The application handle that plugins and modules receive.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "shell/core/json.h"
#include "shell/core/native_events.h"
#include "shell/core/window.h"

namespace shell {

class WorkerPool;

class App {
 public:
  virtual ~App() = default;

  // Managed state, one value per type.
  template <class T>
  void manage(std::shared_ptr<T> value) {
    std::lock_guard lock(state_mutex_);
    state_[std::type_index(typeid(T))] = std::move(value);
  }
  template <class T>
  std::shared_ptr<T> state() const {
    std::lock_guard lock(state_mutex_);
    auto it = state_.find(std::type_index(typeid(T)));
    return it == state_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }
  // The managed value of type T, made (default-constructed) on first use.
  template <class T>
  std::shared_ptr<T> state_or_make() {
    std::lock_guard lock(state_mutex_);
    auto& slot = state_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return std::static_pointer_cast<T>(slot);
  }

  // Events native code sends, to every window or to the window with `label`. Any thread.
  void emit(const NativeEvent& event, const Json& payload) { deliver(nullptr, event.name(), payload); }
  void emit_to(const std::string& label, const NativeEvent& event, const Json& payload) {
    deliver(&label, event.name(), payload);
  }
  // An event a page sent; the event module has refused native events' names before.
  void relay_page_event(const std::string* label, const std::string& event, const Json& payload) {
    deliver(label, event, payload);
  }

  virtual WorkerPool& pool() = 0;
  // Runs `fn` on the main thread, later. Any thread.
  virtual void run_on_main(std::function<void()> fn) = 0;
  // Runs `fn` on the main thread and waits for it (runs at once on the main thread).
  void run_on_main_sync(const std::function<void()>& fn);
  virtual bool on_main_thread() const = 0;

  // Main thread only. nullptr when no window has that label.
  virtual std::shared_ptr<Window> window(const std::string& label) = 0;
  virtual std::vector<std::string> window_labels() const = 0;

  // Ends the event loop; the process exits with `code`. Any thread.
  virtual void exit(int code) = 0;

  // The process's command line, program path first.
  virtual const std::vector<std::string>& args() const = 0;

  // The configuration entry of one plugin or module; null when it has none.
  virtual Json plugin_config(std::string_view) const { return nullptr; }

  // A window's document (`CallOrigin::page`) ended: replaced by another load,
  // or lost with its page process. Work a page left half done (an open
  // transaction) is undone here, since the page never comes back for it.
  using PageEnded = std::function<void(const std::string& window, std::uint64_t page)>;
  void on_page_ended(PageEnded listener);
  // Told by the toolkit, on the main thread; may come twice for one page.
  void page_ended(const std::string& window, std::uint64_t page);

  // Long texts a plugin holds, which a page may name in a call in place of
  // the text itself (a held clipboard change's text, for the history's
  // insert): the page is spared receiving and sending back a megabyte it
  // only shows the start of. `source` names the kind, `key` the text; the
  // lookup answers null for a text no longer held. Set up before any page
  // calls; the lookup runs on the main thread.
  using TextSource = std::function<std::shared_ptr<const std::string>(std::uint64_t key)>;
  void provide_texts(std::string source, TextSource lookup);
  std::shared_ptr<const std::string> provided_text(const std::string& source, std::uint64_t key) const;

  // The process is about to end (its event loop has stopped, a signal asked
  // it to end, or its display is gone): what must reach the disk first, an
  // open database, is closed here. The pages get no further turn.
  using Exiting = std::function<void()>;
  void on_exit(Exiting listener);
  // Runs the listeners once, whoever asks first; any thread. Later calls
  // wait until that first run has ended.
  void exiting();

  // Something a page still has on its way when an exit is asked for (an
  // acknowledgement the disk must hear of): the event loop goes on while
  // any of these answers true, up to kExitWaitMs, so that it can arrive. A
  // second exit request ends the loop at once. Asked on the main thread.
  static constexpr int kExitWaitMs = 2000;
  using ExitWait = std::function<bool()>;
  void wait_before_exit(ExitWait busy);
  bool exit_waits() const;

 protected:
  // Hands an event to the pages that listen to it: every window's, or only
  // the window's with `label` when it is not null. Any thread.
  virtual void deliver(const std::string* label, const std::string& event, const Json& payload) = 0;

 private:
  std::mutex page_ended_mutex_;
  std::vector<PageEnded> page_ended_;
  std::mutex exit_mutex_;
  std::vector<Exiting> exiting_;
  bool exited_ = false;
  mutable std::mutex exit_waits_mutex_;
  std::vector<ExitWait> exit_waits_;
  mutable std::mutex sources_mutex_;
  std::unordered_map<std::string, TextSource> sources_;
  mutable std::mutex state_mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> state_;
};

}  // namespace shell
