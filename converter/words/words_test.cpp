#include "words.h"

#include <gtest/gtest.h>

namespace {

TEST(Words, TheFirstByteIsTheLowest) {
  const char text[] = "\x01\x02\x03\x04\x05\x06\x07\x88";
  EXPECT_EQ(load64(text), 0x8807060504030201u);
  EXPECT_EQ(load32(text + 4), 0x88070605u);
  EXPECT_EQ(load16(text + 6), 0x8807u);
  EXPECT_EQ(load64("00000000") ^ eachByte('0'), 0u);
}

// "1234" and "5678" as the numbers they write; "/" (0x2F) counts as the
// digit 15, the largest a byte may hold without carrying.
TEST(Words, FourDigitsFoldToTheirNumber) {
  auto lanes = [](const char* text) {
    return foldPairsOfPairs(foldDigitPairs(load64(text) & eachByte(0x0F)));
  };
  EXPECT_EQ(lanes("12345678") >> 16 & 0xFFFF, 1234u);
  EXPECT_EQ(lanes("12345678") >> 48 & 0xFFFF, 5678u);
  EXPECT_EQ(lanes("0009////") >> 16 & 0xFFFF, 9u);
  EXPECT_EQ(lanes("0009////") >> 48 & 0xFFFF, 16665u);
  const uint32_t word = static_cast<uint32_t>(load32("4321") & eachByte(0x0F));
  EXPECT_EQ(foldPairsOfPairs(foldDigitPairs(word)) >> 16, 4321u);
}

}  // namespace
