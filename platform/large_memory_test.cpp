/*
 * Checks allocateLarge on both sides of kLargeFrom and at sizes it must refuse.
 */
#include "large_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

TEST(LargeMemory, BlocksOfEverySizeHoldTheirBytes) {
  for (size_t bytes : {size_t{0}, size_t{1}, kLargeFrom - 1, kLargeFrom, size_t{3} << 20}) {
    char* block = static_cast<char*>(allocateLarge(bytes));
    ASSERT_NE(block, nullptr) << bytes;
    std::memset(block, 0x5a, bytes == 0 ? 1 : bytes);
    EXPECT_EQ(block[bytes == 0 ? 0 : bytes - 1], 0x5a) << bytes;
    releaseLarge(block, bytes);
  }
}

TEST(LargeMemory, ARequestBeyondTheAddressSpaceIsRefusedNotWrapped) {
  // Rounding up to whole large pages must not wrap to a small block.
  EXPECT_EQ(allocateLarge(static_cast<size_t>(-1) - 1024), nullptr);
  // With one-byte elements the count passes the allocator's own overflow check, so it is the null
  // from allocateLarge that turns into the exception.
  EXPECT_THROW(LargeAllocator<char>().allocate(static_cast<size_t>(-1) - 1024), std::bad_alloc);
}
