#include "large_memory.h"

#include <cstdlib>

// Windows gives large pages only to accounts granted the right to lock
// memory: the usual allocator serves every block.
void* allocateLarge(size_t bytes) {
  return std::malloc(bytes == 0 ? 1 : bytes);
}

size_t largeBlockBytes(size_t bytes) {
  return bytes;
}

void releaseLarge(void* block, size_t) noexcept {
  std::free(block);
}

// The Windows heap gives blocks of this size their own virtual memory
// already, and back when they are freed.
void setUpLargeMemory() {}
