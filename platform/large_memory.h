// Memory for the large buffers a run fills again and again: a source's
// grid, a tile, the window a GML file is read through. Each is a few
// megabytes, and on a virtual machine the first touch of every 4 KB page of
// fresh memory costs a fault of some 15 microseconds: a 16-file DEM10B run
// spent a fifth of its time so. Where the system offers large pages
// (Linux's transparent huge pages), such buffers are asked for them: one
// fault for every 2 MB.
#ifndef PLATFORM_LARGE_MEMORY_H_
#define PLATFORM_LARGE_MEMORY_H_

#include <cstddef>
#include <new>
#include <vector>

// At least `bytes` of memory (at least 1), or null. Blocks of kLargeFrom
// bytes or more are laid on whole large pages where the system has them.
void* allocateLarge(size_t bytes);
// A block from allocateLarge with the same `bytes`.
void releaseLarge(void* block, size_t bytes) noexcept;
// The memory a block of allocateLarge(bytes) takes once it is written:
// whole large pages where it is laid on them, else about `bytes`.
size_t largeBlockBytes(size_t bytes);

// Once, before the first large block: every block of 1 MiB or more is the
// system's own, mapped when asked for and given back when freed, by any
// thread. glibc's allocator otherwise maps only blocks above a threshold it
// raises to the size of each mapped block freed, and keeps what falls below
// it in an arena of each thread: the memory a unit of work let go of stayed
// the process's (a 1 m group at -j 8 peaked at 711 MB, not 331 MB). And at
// most 4 arenas: each reserves 64 MB of address space, so that 15 threads
// took some 1 GB of it and a run under `ulimit -v` 800000 ran out of memory
// where 400000 now does.
void setUpLargeMemory();

// Smaller blocks stay with the usual allocator: a large page for each would
// cost more memory than its faults cost time. (A DEM10B file's 0.8 MB of
// kinds, a block on every thread, is above the line: 206 faults a thread,
// 5 % of a 16-file run at two threads.)
constexpr size_t kLargeFrom = size_t{512} * 1024;

// A std::allocator for the vectors of large buffers.
template <class T>
struct LargeAllocator {
  using value_type = T;

  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    void* block = allocateLarge(n * sizeof(T));
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t n) noexcept { releaseLarge(block, n * sizeof(T)); }
};

template <class T, class U>
bool operator==(const LargeAllocator<T>&, const LargeAllocator<U>&) noexcept {
  return true;
}
template <class T, class U>
bool operator!=(const LargeAllocator<T>&, const LargeAllocator<U>&) noexcept {
  return false;
}

template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

#endif  // PLATFORM_LARGE_MEMORY_H_
