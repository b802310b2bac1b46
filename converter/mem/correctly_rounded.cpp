#include "correctly_rounded.h"

#include <cmath>

namespace {

// A double-double: the unevaluated sum hi + lo with |lo| <= ulp(hi) / 2.
struct DD {
  double hi, lo;
};

// The error-free transformations (Knuth, Dekker): s + e is exactly a + b, or
// a times b. See the header for what they need of the compiler.
DD twoSum(double a, double b) {
  double s = a + b;
  double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

DD fastTwoSum(double a, double b) {  // |a| >= |b|
  double s = a + b;
  return {s, b - (s - a)};
}

void split(double a, double& hi, double& lo) {
  double t = 134217729.0 * a;  // 2^27 + 1
  hi = t - (t - a);
  lo = a - hi;
}

DD twoProduct(double a, double b) {
  double p = a * b;
  double ah, al, bh, bl;
  split(a, ah, al);
  split(b, bh, bl);
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

DD add(DD a, DD b) {
  DD s = twoSum(a.hi, b.hi);
  DD t = twoSum(a.lo, b.lo);
  s = fastTwoSum(s.hi, s.lo + t.hi);
  return fastTwoSum(s.hi, s.lo + t.lo);
}

// The cheaper sum for two values that do not cancel (same sign, or one much
// the smaller): its error stays within a few units of 2^-106 of the result.
DD addWithoutCancellation(DD a, DD b) {
  DD s = twoSum(a.hi, b.hi);
  return fastTwoSum(s.hi, s.lo + (a.lo + b.lo));
}

DD negate(DD a) {
  return {-a.hi, -a.lo};
}

DD multiply(DD a, DD b) {
  DD p = twoProduct(a.hi, b.hi);
  return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

DD multiply(DD a, double b) {
  DD p = twoProduct(a.hi, b);
  return fastTwoSum(p.hi, p.lo + a.lo * b);
}

DD divide(DD a, double d) {
  double q1 = a.hi / d;
  DD r = add(a, negate(twoProduct(q1, d)));
  return fastTwoSum(q1, r.hi / d);
}

DD divide(DD a, DD b) {
  double q1 = a.hi / b.hi;
  DD r = add(a, negate(multiply(b, q1)));
  double q2 = r.hi / b.hi;
  r = add(r, negate(multiply(b, q2)));
  double q3 = r.hi / b.hi;
  return add(fastTwoSum(q1, q2), DD{q3, 0.0});
}

DD squareRoot(DD a) {
  double s = std::sqrt(a.hi);
  if (s == 0.0) return {s, 0.0};
  DD e = add(a, negate(twoProduct(s, s)));
  return fastTwoSum(s, e.hi / (2.0 * s));
}

double rounded(DD a) {
  return a.hi + a.lo;
}

// pi / 2 as the sum of three doubles, 159 bits.
const double kHalfPi[3] = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54, -0x1.f1976b7ed8fbcp-110};
const double kTwoOverPi = 0x1.45f306dc9c883p-1;
const double kReductionLimit = 0x1p26;

// The tables hold sin, cos and atan at the points j/64, computed at first use
// by the long series below.
constexpr double kStep = 64.0;
constexpr int kSinCosPoints = 52;  // j/64 up to 0.8 > pi/4
constexpr int kAtanPoints = 65;    // j/64 up to 1

// sin r and cos r for |r| <= 0.8 by Horner's scheme:
//   sin r = r (1 - r^2/(2*3) (1 - r^2/(4*5) (1 - ...)))
//   cos r = 1 - r^2/(1*2) (1 - r^2/(3*4) (1 - ...))
// Fourteen steps leave out terms below 2^-113.
DD longSinSeries(DD r) {
  DD r2 = multiply(r, r);
  DD s = {1.0, 0.0};
  for (int n = 14; n >= 1; --n)
    s = add(DD{1.0, 0.0}, negate(divide(multiply(s, r2), (2.0 * n) * (2.0 * n + 1))));
  return multiply(s, r);
}

DD longCosSeries(DD r) {
  DD r2 = multiply(r, r);
  DD c = {1.0, 0.0};
  for (int n = 14; n >= 1; --n)
    c = add(DD{1.0, 0.0}, negate(divide(multiply(c, r2), (2.0 * n - 1) * (2.0 * n))));
  return c;
}

// atan t for 0 <= t <= 1: three halvings, t / (1 + sqrt(1 + t^2)), bring t
// below tan(pi/32) = 0.0985, where eighteen terms of t - t^3/3 + t^5/5 - ...
// leave out less than 2^-110.
DD longAtanSeries(DD t) {
  for (int i = 0; i < 3; ++i) {
    DD root = squareRoot(add(DD{1.0, 0.0}, multiply(t, t)));
    t = divide(t, add(DD{1.0, 0.0}, root));
  }
  DD minusT2 = negate(multiply(t, t));
  DD p = divide(DD{1.0, 0.0}, 35.0);
  for (int n = 16; n >= 0; --n) p = add(divide(DD{1.0, 0.0}, 2.0 * n + 1.0), multiply(p, minusT2));
  return multiply(multiply(p, t), 8.0);
}

DD reciprocal(double d) {
  return divide(DD{1.0, 0.0}, d);
}

struct Tables {
  DD sinAt[kSinCosPoints], cosAt[kSinCosPoints], atanAt[kAtanPoints];
  DD third = reciprocal(3), fifth = reciprocal(5), sixth = reciprocal(6), seventh = reciprocal(7),
     twentyFourth = reciprocal(24), hundredTwentieth = reciprocal(120);
  Tables() {
    for (int j = 0; j < kSinCosPoints; ++j) {
      sinAt[j] = longSinSeries(DD{j / kStep, 0.0});
      cosAt[j] = longCosSeries(DD{j / kStep, 0.0});
    }
    for (int j = 0; j < kAtanPoints; ++j) atanAt[j] = longAtanSeries(DD{j / kStep, 0.0});
  }
};

const Tables& tables() {
  static const Tables instance;
  return instance;
}

// x = k pi/2 + r with |r| <= pi/4 (a hair more after rounding k); returns r
// and k mod 4. The products of k with the first two parts of pi/2 are exact.
DD reduce(double x, int& quadrant) {
  double k = std::floor(x * kTwoOverPi + 0.5);
  double m = k - 4.0 * std::floor(k / 4.0);  // 0, 1, 2 or 3, also for k < 0
  quadrant = static_cast<int>(m);
  if (k == 0.0) return {x, 0.0};
  DD r = add(DD{x, 0.0}, negate(twoProduct(k, kHalfPi[0])));
  r = add(r, negate(twoProduct(k, kHalfPi[1])));
  return add(r, DD{-k * kHalfPi[2], 0.0});
}

// c - u2 (dd), the step of a Horner scheme in u^2 that never cancels.
DD minusProduct(DD c, DD u2, DD p) {
  return addWithoutCancellation(c, negate(multiply(u2, p)));
}
DD minusProduct(DD c, DD u2, double p) {
  return addWithoutCancellation(c, negate(multiply(u2, p)));
}

// sin and cos of r = a + u, a = j/64 from the table, |u| <= 1/128:
//   sin u = u (1 - u^2 (1/6 - u^2 (1/120 - u^2 (1/5040 - u^2/362880))))
//   cos u = 1 - u^2 (1/2 - u^2 (1/24 - u^2 (1/720 - u^2/40320)))
// The innermost parts, below 2^-50 of the result, are plain doubles; the
// left-out terms are below 2^-110.
void sinCos(DD r, DD& sinR, DD& cosR) {
  const Tables& t = tables();
  bool negative = r.hi < 0;
  if (negative) r = negate(r);
  int j = static_cast<int>(r.hi * kStep + 0.5);
  DD u = twoSum(r.hi - j / kStep, r.lo);  // the difference of the highs is exact
  DD u2 = multiply(u, u);
  double v = u2.hi;
  const DD one = {1.0, 0.0};
  DD sinU = minusProduct(t.hundredTwentieth, u2, 1.0 / 5040 - v / 362880);
  sinU = minusProduct(t.sixth, u2, sinU);
  sinU = multiply(minusProduct(one, u2, sinU), u);
  DD cosU = minusProduct(t.twentyFourth, u2, 1.0 / 720 - v / 40320);
  cosU = minusProduct(DD{0.5, 0.0}, u2, cosU);
  cosU = minusProduct(one, u2, cosU);
  DD sinA = t.sinAt[j], cosA = t.cosAt[j];
  sinR = addWithoutCancellation(multiply(sinA, cosU), multiply(cosA, sinU));
  cosR = addWithoutCancellation(multiply(cosA, cosU), negate(multiply(sinA, sinU)));
  if (negative) sinR = negate(sinR);
}

double sinOrCos(double x, bool wantCos) {
  int quadrant;
  DD r = reduce(x, quadrant);
  DD sinR, cosR;
  sinCos(r, sinR, cosR);
  int q = wantCos ? (quadrant + 1) % 4 : quadrant;  // cos x = sin(x + pi/2)
  double v = rounded(q % 2 == 0 ? sinR : cosR);
  return q >= 2 ? -v : v;
}

// atan t for 0 <= t <= 1, c = j/64 from the table:
//   atan t = atan c + atan v,  v = (t - c) / (1 + t c),  |v| <= 1/128
//   atan v = v (1 - v^2 (1/3 - v^2 (1/5 - v^2 (1/7 - v^2 (1/9 - v^2/11 + v^4/13)))))
// with the innermost part in plain doubles; the left-out terms are below
// 2^-110.
DD atanOfAtMostOne(DD t) {
  const Tables& tab = tables();
  int j = static_cast<int>(t.hi * kStep + 0.5);
  double c = j / kStep;
  DD difference = twoSum(t.hi - c, t.lo);  // the difference of the highs is exact
  DD v = divide(difference, addWithoutCancellation(DD{1.0, 0.0}, multiply(t, c)));
  DD v2 = multiply(v, v);
  double w = v2.hi;
  DD p = minusProduct(tab.seventh, v2, 1.0 / 9 - w * (1.0 / 11 - w / 13));
  p = minusProduct(tab.fifth, v2, p);
  p = minusProduct(tab.third, v2, p);
  p = minusProduct(DD{1.0, 0.0}, v2, p);
  return addWithoutCancellation(tab.atanAt[j], multiply(p, v));
}

}  // namespace

namespace cr {

double sin(double x) {
  // Below 2^-26, x^3/6 is less than half a unit in the last place of x.
  if (std::fabs(x) < 0x1p-26) return x;
  if (!(std::fabs(x) < kReductionLimit)) return std::sin(x);  // NaN and infinities too
  return sinOrCos(x, false);
}

double cos(double x) {
  if (!(std::fabs(x) < kReductionLimit)) return std::cos(x);
  return sinOrCos(x, true);
}

double atan(double x) {
  if (std::isnan(x)) return x + x;
  double a = std::fabs(x);
  if (a < 0x1p-27) return x;  // x^3/3 is less than half a unit in the last place
  double v;
  if (a <= 1.0) {
    v = rounded(atanOfAtMostOne(DD{a, 0.0}));
  } else if (a < 0x1p60) {
    DD halfPi = {kHalfPi[0], kHalfPi[1]};
    v = rounded(add(halfPi, negate(atanOfAtMostOne(divide(DD{1.0, 0.0}, DD{a, 0.0})))));
  } else {
    v = kHalfPi[0];  // pi/2 - 1/a rounds to the double nearest pi/2
  }
  return x < 0 ? -v : v;
}

}  // namespace cr
