#pragma once

#include <sys/mman.h>

#include <cstdlib>
#include <new>

// Memory for tables of megabytes filled once and read anywhere: on huge pages, filling costs
// a fault per 2 MiB rather than per 4 KiB, and reading anywhere no TLB miss. Freed with free().
inline void* hugePageAllocate(std::size_t bytes) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  if (bytes < kHugePage) {
    if (void* memory = std::malloc(bytes ? bytes : 1)) return memory;
    throw std::bad_alloc();
  }
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* memory = std::aligned_alloc(kHugePage, rounded);
  if (!memory) throw std::bad_alloc();
  ::madvise(memory, rounded, MADV_HUGEPAGE);
  return memory;
}

// For vectors of flat records that reach megabytes per archive: their fresh memory faults in
// once per 2 MiB. The archiver's and the object table's lists so take a save of 100k records
// 35k page faults fewer and about 15% less time.
template <typename T>
struct HugePageAllocator {
  using value_type = T;
  HugePageAllocator() = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(hugePageAllocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t) noexcept { std::free(p); }
  friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) { return true; }
};
