#pragma once
// Points in a call's path (and an event's) where the test program notes the
// time: the bench reads the notes over its control socket, so no answer or
// event carries a time of its own. The release program sets no hook, and a
// mark is then one load of a null pointer.
#include <atomic>
#include <cstdint>
#include <string_view>

namespace shell {

enum class CallMark {
  Arrived,   // the page channel has a call, before its text is read
  Received,  // the dispatcher routes it (name: the command key)
  Started,   // its body begins, on a worker or inline
  Answered,  // its body has an outcome
  Sent,      // the page channel hands the answer to the engine
  Emitted,   // an event is sent towards the pages (name: the event; call 0)
  Noticed,   // the clipboard listener took a change's notice off its connection
  Requested, // the listener asked the change's owner for its kinds
  Handed,    // an event is handed to one window's page engine, on the main thread (name: the event; call 0)
  Step,      // a step of the program's start is done (name: the step; call 0)
};

// `window`: the calling window's label ("" where unknown); `call`: the
// number the page channel gave the call, 0 for calls from elsewhere; for the
// listener's marks, the change's own time (the X server's), which pairs them.
using CallMarkHook = void (*)(CallMark, std::string_view window, std::string_view name, std::uint64_t call);

namespace detail {
inline std::atomic<CallMarkHook> call_mark_hook{nullptr};
}

// Set once, before the program starts.
inline void set_call_mark_hook(CallMarkHook hook) { detail::call_mark_hook.store(hook); }

inline void mark_call(CallMark mark, std::string_view window, std::string_view name, std::uint64_t call) {
  if (auto hook = detail::call_mark_hook.load(std::memory_order_relaxed)) hook(mark, window, name, call);
}

}  // namespace shell
