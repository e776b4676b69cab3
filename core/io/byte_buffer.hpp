#pragma once
// A stream's buffer: a vector of bytes that grows without being zeroed.
// Zeroing 256 KiB or 2 MiB touches every page of it, a fault each, where a
// short run writes one: a tiny run paid more for that than for its work.
#include <memory>
#include <vector>

template <class T>
struct UnzeroedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnzeroedAllocator<U>;
  };
  UnzeroedAllocator() = default;
  template <class U>
  UnzeroedAllocator(const UnzeroedAllocator<U>&) noexcept {}
  // A new element is left as the memory holds it; given a value, it takes it.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using ByteBuffer = std::vector<char, UnzeroedAllocator<char>>;
