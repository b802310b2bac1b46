#include "mem_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReadFixedField, SignedDigitsAnywhere) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {{"00123", 123},      {"-0012", -12}, {"00-12", -12}, {"-9999", -9999},
                        {"0354000", 354000}, {"--1-2", -12}, {"00000", 0}};
  for (const Case& c : cases) {
    std::string line = std::string("xx") + c.text;
    EXPECT_EQ(readFixedField(line, 3, static_cast<int>(line.size())), c.value) << c.text;
  }
}

TEST(TenthsToMetres, RoundsHalfUpAndTruncatesBelowMinusFive) {
  const int32_t cases[][2] = {{1234, 123}, {1235, 124},    {14, 1},      {5, 1},    {4, 0},
                              {-5, 0},     {-14, 0},       {-15, -1},    {-24, -1}, {-25, -2},
                              {-9999, 0},  {99999, 10000}, {-9998, -999}};
  for (const auto& c : cases) EXPECT_EQ(tenthsToMetres(c[0]), c[1]) << c[0];
}

TEST(DmsToDegrees, Examples) {
  EXPECT_EQ(dmsToDegrees(354000), 35.666666666666664);
  EXPECT_EQ(dmsToDegrees(1393730), 139.625);
  EXPECT_EQ(dmsToDegrees(354500), 35.75);
  EXPECT_EQ(dmsToDegrees(1394500), 139.75);
  EXPECT_EQ(dmsToDegrees(-354500), -35.75);
}

}  // namespace
