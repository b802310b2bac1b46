#include "ascii.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiDigit, TheTenDigitsOnly) {
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(isAsciiDigit(static_cast<char>(c)), c >= '0' && c <= '9') << c;
}

TEST(EqualsIgnoringAsciiCase, LettersOnly) {
  EXPECT_TRUE(equalsIgnoringAsciiCase("shift_jis", "Shift_JIS"));
  EXPECT_TRUE(equalsIgnoringAsciiCase(".XmL", ".xml"));
  // Both ends of the alphabet, either side.
  EXPECT_TRUE(equalsIgnoringAsciiCase("AZaz", "azAZ"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("utf-8", "utf_8"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("@", "`"));  // 0x40 and 0x60 differ by the case bit
  EXPECT_FALSE(equalsIgnoringAsciiCase("[", "{"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("xml", "xm"));
  EXPECT_FALSE(equalsIgnoringAsciiCase("\xc1", "\xe1"));  // no letters beyond ASCII
}

}  // namespace
