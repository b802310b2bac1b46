/*
 * Checks the integer reader against a table of texts: white space, signs, early stops and both
 * ends of int.
 */
#include "decimal.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(ReadIntegerLikeAtoi, Cases) {
  struct Case {
    const char* text;
    int expected;
  };
  // "- 5" gives 0 because the blank after the sign ends the number before a digit is read.
  const Case cases[] = {
      {"12", 12},
      {"abc", 0},
      {"7x", 7},
      {"", 0},
      {" \t\n12", 12},
      {"-3", -3},
      {"+5", 5},
      {"- 5", 0},
      {"0012", 12},
      {"5339", 5339},
      {"..", 0},
      {"1.5", 1},
      {"2147483647", INT_MAX},
      {"99999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-99999999999", INT_MIN},
  };
  for (const Case& c : cases)
    EXPECT_EQ(readIntegerLikeAtoi(c.text), c.expected) << '"' << c.text << '"';
}

}  // namespace
