#pragma once
// Memory for whole images. Fresh pages are costly to fault in one 4 KiB page
// at a time (a 4K screenshot is 8000 of them), so big blocks ask for huge
// pages; and nothing is zero-filled that is about to be overwritten.
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

namespace clipboard {

void* allocate_large(std::size_t bytes);
void free_large(void* p) noexcept;

template <class T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(allocate_large(n * sizeof(T))); }
  void deallocate(T* p, std::size_t) noexcept { free_large(p); }
  // Default-initialise: resize() leaves bytes for the decoder to fill.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const LargeAllocator<U>&) const noexcept {
    return true;
  }
};

using ByteBuffer = std::vector<unsigned char, LargeAllocator<unsigned char>>;

}  // namespace clipboard
