#pragma once
// Work handed to the main loop crosses threads through GLib's queue, whose
// locks the thread sanitizer cannot see (GLib is not built with it); these
// marks tell it that the sender's writes happen before the callback runs.
// They are empty in every other build.

#if defined(__SANITIZE_THREAD__)
#define TERVOX_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TERVOX_TSAN 1
#endif
#endif

#ifdef TERVOX_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace shell {

inline void handoff_send(void* token) {
#ifdef TERVOX_TSAN
  __tsan_release(token);
#else
  (void)token;
#endif
}

inline void handoff_receive(void* token) {
#ifdef TERVOX_TSAN
  __tsan_acquire(token);
#else
  (void)token;
#endif
}

}  // namespace shell
