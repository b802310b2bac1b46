#include "correctly_rounded.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct Case {
  double x, expected;  // expected: x's value rounded to nearest from 300 bits
};

// In each table, the first two arguments are ones that glibc rounds the
// other way, the next two ones that the Windows C runtime (as wine has it)
// does; the rest reach the other quadrants and the reduction by pi/2.
const Case kSin[] = {
    {0x1.8d8d13a5e25d0p-2, 0x1.83a3a58f45d79p-2},   {0x1.1fc9665b60aebp+1, 0x1.8ee8a9768d969p-1},
    {-0x1.2c67b543e4e60p-5, -0x1.2c56793432f75p-5}, {0x1.21b0a22581af6p+1, 0x1.8a17ad70e3ec1p-1},
    {-0x1.ef51481ef5942p+3, -0x1.d17c02fc91a00p-3}, {0x1.80c4b3a5212d2p+3, -0x1.0845dde3b96edp-1},
    {0x1.9eb561bd4f6b8p+2, 0x1.901e7b753154ap-3},
};

const Case kCos[] = {
    {0x1.6da1afdf72832p+0, 0x1.22f351f805711p-3},   {0x1.a176e60bc4a1ap-1, 0x1.5f07c6275bb59p-1},
    {-0x1.921e96958ce22p+0, 0x1.1eaeb5ef287e0p-16},  // next to -pi/2
    {0x1.50bf3bc919dc5p-2, 0x1.e4903bca22a07p-1},   {-0x1.10d10dc7f8d08p+3, -0x1.3e8fc03a9011fp-1},
    {0x1.ae674346a8de8p+3, 0x1.44becdf629fc9p-1},   {0x1.50c67fd361124p+2, 0x1.0b7f177299f14p-1},
};

const Case kAtan[] = {
    {0x1.4733f13140d80p-4, 0x1.468271e14ceedp-4},   {0x1.050a6ba6a0d08p+0, 0x1.971d81f25e749p-1},
    {0x1.65d54dc7f3bc8p-1, 0x1.384fa499ed54dp-1},   {0x1.2a1eb6700c40ep+1, 0x1.2a4d37fc77303p+0},
    {-0x1.6d5f1769219c5p+9, -0x1.91c60628801eap+0}, {0x1.3d617001953f4p+9, 0x1.91b876899d958p+0},
    {0x1.bec4cf4e61084p+7, 0x1.90fa5513ad403p+0},
};

template <size_t N>
void expectAll(double (*f)(double), const Case (&cases)[N]) {
  for (const Case& c : cases) EXPECT_EQ(f(c.x), c.expected) << std::hexfloat << c.x;
}

TEST(CorrectlyRounded, AgreesWithThreeHundredBits) {
  expectAll(cr::sin, kSin);
  expectAll(cr::cos, kCos);
  expectAll(cr::atan, kAtan);
}

TEST(CorrectlyRounded, EdgesOfTheDomain) {
  const double inf = std::numeric_limits<double>::infinity();
  const double halfPi = 0x1.921fb54442d18p+0;
  EXPECT_TRUE(std::signbit(cr::sin(-0.0)));
  EXPECT_EQ(cr::sin(0x1p-30), 0x1p-30);
  EXPECT_EQ(cr::cos(0.0), 1.0);
  EXPECT_EQ(cr::cos(0x1p-30), 1.0);
  EXPECT_EQ(cr::atan(inf), halfPi);
  EXPECT_EQ(cr::atan(-inf), -halfPi);
  EXPECT_EQ(cr::atan(0x1p70), halfPi);
  EXPECT_EQ(cr::atan(1.0), 0x1.921fb54442d18p-1);
  EXPECT_TRUE(std::signbit(cr::atan(-0.0)));
  EXPECT_TRUE(std::isnan(cr::sin(inf)));
  EXPECT_TRUE(std::isnan(cr::cos(std::nan(""))));
  EXPECT_TRUE(std::isnan(cr::atan(std::nan(""))));
}

// Odd and even symmetry, and results within one unit in the last place of
// the C library's, across the arguments the datum shift uses and beyond.
TEST(CorrectlyRounded, SymmetricAndCloseToTheLibrary) {
  for (double x = -20; x <= 20; x += 0.00390625 * 1.0001) {
    EXPECT_EQ(cr::sin(-x), -cr::sin(x)) << x;
    EXPECT_EQ(cr::cos(-x), cr::cos(x)) << x;
    EXPECT_EQ(cr::atan(-x), -cr::atan(x)) << x;
    EXPECT_NEAR(cr::sin(x), std::sin(x), std::fabs(std::sin(x)) * 0x1p-52) << x;
    EXPECT_NEAR(cr::cos(x), std::cos(x), std::fabs(std::cos(x)) * 0x1p-52) << x;
    EXPECT_NEAR(cr::atan(x), std::atan(x), std::fabs(std::atan(x)) * 0x1p-52) << x;
  }
}

}  // namespace
