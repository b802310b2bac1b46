// cr::sin, cr::cos and cr::atan against MPFR, whose results are correctly
// rounded by construction, over the angles and ratios the datum shift meets
// (latitudes 20-46 degrees, longitudes 122-154 degrees, the ratios of
// Bowring's step) and a wider band around them.
#include <gmp.h>
#include <mpfr.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "correctly_rounded.h"

namespace {

double reference(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double x) {
  mpfr_t in, out;
  mpfr_init2(in, 53);
  mpfr_init2(out, 53);
  mpfr_set_d(in, x, MPFR_RNDN);
  int inexact = f(out, in, MPFR_RNDN);
  mpfr_subnormalize(out, inexact, MPFR_RNDN);
  double result = mpfr_get_d(out, MPFR_RNDN);
  mpfr_clear(in);
  mpfr_clear(out);
  return result;
}

// Deterministic arguments spread over [low, high).
struct Arguments {
  uint64_t state = 0x9E3779B97F4A7C15u;
  double next(double low, double high) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return low + (high - low) * static_cast<double>(state >> 11) * 0x1p-53;
  }
};

struct Band {
  double low, high;
};

TEST(CorrectlyRoundedAgainstMpfr, DatumBandsAndBeyond) {
  const Band angles[] = {{0.34, 0.81}, {2.12, 2.69}, {-7.0, 7.0}};
  const Band ratios[] = {{0.34, 1.08}, {-1.6, -0.35}, {-40.0, 40.0}};
  Arguments args;
  int mismatches = 0;
  auto check = [&](const char* name, double x, double got, double want) {
    if (got != want && ++mismatches <= 10) ADD_FAILURE() << name << " " << std::hexfloat << x;
  };
  for (const Band& band : angles) {
    for (int i = 0; i < 60000; ++i) {
      double x = args.next(band.low, band.high);
      check("sin", x, cr::sin(x), reference(mpfr_sin, x));
      check("cos", x, cr::cos(x), reference(mpfr_cos, x));
    }
  }
  for (const Band& band : ratios) {
    for (int i = 0; i < 60000; ++i) {
      double x = args.next(band.low, band.high);
      check("atan", x, cr::atan(x), reference(mpfr_atan, x));
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
