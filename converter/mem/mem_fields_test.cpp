#include "mem_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

// Every value a five-byte field can hold: the Float32 that tenthsToExactMetres
// gives is the nearest to u / 10, ties to the even one. 10 x f is exact in
// double (a 24-bit significand times 10 needs 28 bits), so the distances of f
// and of its neighbours to u / 10, times 10, are compared exactly.
TEST(TenthsToExactMetres, TheNearestFloat32ForEveryField) {
  for (int32_t u = -99999; u <= 99999; ++u) {
    if (u == kNoData) continue;
    const float f = tenthsToExactMetres(u);
    const double away = std::fabs(10.0 * f - u);
    for (const float g : {std::nextafter(f, -INFINITY), std::nextafter(f, INFINITY)}) {
      const double other = std::fabs(10.0 * g - u);
      ASSERT_LE(away, other) << u;
      if (away == other) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        ASSERT_EQ(bits & 1, 0u) << u;
      }
    }
  }
  EXPECT_EQ(tenthsToExactMetres(kNoData), -9999.0f);
  EXPECT_EQ(tenthsToExactMetres(1453), 145.3f);
  EXPECT_EQ(tenthsToExactMetres(-12), -1.2f);
}

TEST(DmsToDegrees, Examples) {
  EXPECT_EQ(dmsToDegrees(354000), 35.666666666666664);
  EXPECT_EQ(dmsToDegrees(1393730), 139.625);
  EXPECT_EQ(dmsToDegrees(354500), 35.75);
  EXPECT_EQ(dmsToDegrees(1394500), 139.75);
  EXPECT_EQ(dmsToDegrees(-354500), -35.75);
}

}  // namespace
