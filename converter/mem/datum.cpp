#include "datum.h"

#include <cmath>

#include "correctly_rounded.h"
#include "words/numbers.h"

namespace {

// Tokyo datum to WGS 84, geocentric metres added to X, Y and Z: the shift of
// the transformation Tokyo_To_WGS_1984_2001 (ESRI code 108106 in PROJ's
// proj.db, a geocentric translation over Japan, accuracy 4 m). The shift of
// NIMA TR8350.2 for Japan (EPSG 1231: -148, +507, +685 m, 8, 5 and 8 m) and
// the GSI's Tokyo97 (EPSG 15483: -146.414, +507.337, +680.507 m) lie within
// a few metres of it.
constexpr double kTokyoToWgs84X = -147.54;
constexpr double kTokyoToWgs84Y = 507.26;
constexpr double kTokyoToWgs84Z = 680.47;

}  // namespace

Ellipsoid ellipsoidFor(EllipsoidKind kind) {
  switch (kind) {
    case EllipsoidKind::kWgs84:
      // NIMA TR8350.2 (3rd edition, table 3.1), EPSG 7030: a = 6378137 m,
      // 1/f = 298.257223563; f written out to 14 significant digits, 3.2e-16
      // above 1/298.257223563.
      return Ellipsoid{6378137.0, 0.0033528106647478};
    case EllipsoidKind::kBessel1841:
      // Bessel 1841, the Tokyo datum's, EPSG 7004: a = 6377397.155 m,
      // 1/f = 299.1528128; f held as the literal 0.00334277318, which
      // 1/299.1528128 (0.0033427731821748...) is cut to. The difference moves
      // a latitude by about 1.2e-10 degree; the expected corners of the tests
      // hold with the literal.
      break;
  }
  return Ellipsoid{6377397.155, 0.00334277318};
}

void geodeticToGeocentric(double latitude, double longitude, double height, double& x, double& y,
                          double& z, EllipsoidKind ellipsoid) {
  const Ellipsoid e = ellipsoidFor(ellipsoid);
  const double a = e.semiMajorAxis;
  const double f = e.flattening;
  const double e2 = (2 - f) * f;
  const double w = std::sqrt(1 - e2 * cr::sin(latitude) * cr::sin(latitude));
  const double n = a / w;
  x = (n + height) * cr::cos(latitude) * cr::cos(longitude);
  y = (n + height) * cr::cos(latitude) * cr::sin(longitude);
  z = ((1 - e2) * n + height) * cr::sin(latitude);
}

void shiftDatum(double& x, double& y, double& z, DatumShift direction) {
  if (direction == DatumShift::kTokyoToWgs84) {
    x += kTokyoToWgs84X;
    y += kTokyoToWgs84Y;
    z += kTokyoToWgs84Z;
  } else {
    x += -kTokyoToWgs84X;
    y += -kTokyoToWgs84Y;
    z += -kTokyoToWgs84Z;
  }
}

void geocentricToGeodetic(double x, double y, double z, double& latitude, double& longitude,
                          double& height, EllipsoidKind ellipsoid) {
  const Ellipsoid e = ellipsoidFor(ellipsoid);
  const double a = e.semiMajorAxis;
  const double f = e.flattening;
  const double b = (1 - f) * a;
  const double p = std::sqrt(x * x + y * y);
  const double theta = cr::atan((z * a) / (p * b));
  const double e2 = (a * a - b * b) / (a * a);
  const double ep2 = (a * a - b * b) / (b * b);
  const double sinT = cr::sin(theta);
  const double cosT = cr::cos(theta);
  const double phi =
      cr::atan((z + ep2 * b * sinT * sinT * sinT) / (p - e2 * a * cosT * cosT * cosT));
  longitude = cr::atan(y / x) + kPi;
  latitude = phi;
  const double n = a / std::sqrt(1 - e2 * cr::sin(phi) * cr::sin(phi));
  height = p / cr::cos(phi) - n;
}

void tokyoToWgs84(double& latitude, double& longitude) {
  double phi = (latitude * kPi) / 180;
  double lambda = (longitude * kPi) / 180;
  double x, y, z, h;
  geodeticToGeocentric(phi, lambda, 0, x, y, z, EllipsoidKind::kBessel1841);
  shiftDatum(x, y, z, DatumShift::kTokyoToWgs84);
  geocentricToGeodetic(x, y, z, phi, lambda, h, EllipsoidKind::kWgs84);
  latitude = (phi * 180) / kPi;
  longitude = (lambda * 180) / kPi;
}
