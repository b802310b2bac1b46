#include "large_memory.h"

#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>

namespace {

// Linux's transparent huge pages on x86-64 and most other hosts.
constexpr size_t kLargePage = size_t{2} * 1024 * 1024;

size_t roundedUp(size_t bytes) {
  return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

}  // namespace

void* allocateLarge(size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes < kLargeFrom) return std::malloc(bytes);
  // Whole large pages, aligned on one: no page shared with a neighbour, so
  // every page of the block can be a large one. The C library's allocator
  // keeps the block, so the sanitizers and valgrind see it as any other.
  if (bytes > static_cast<size_t>(-1) - kLargePage) return nullptr;
  const size_t size = roundedUp(bytes);
  void* block = std::aligned_alloc(kLargePage, size);
#ifdef MADV_HUGEPAGE
  // Only advice: where the system has no large pages it is refused, and
  // the block is made of small ones as before.
  if (block) madvise(block, size, MADV_HUGEPAGE);
#endif
  return block;
}

size_t largeBlockBytes(size_t bytes) {
  if (bytes < kLargeFrom || bytes > static_cast<size_t>(-1) - kLargePage) return bytes;
  return roundedUp(bytes);
}

void releaseLarge(void* block, size_t) noexcept {
  std::free(block);
}

void setUpLargeMemory() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
  mallopt(M_ARENA_MAX, 4);
#endif
}
