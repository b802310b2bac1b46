#include "datum.h"

#include <cmath>

#include "correctly_rounded.h"

namespace {

const double kPi = 3.141592653589793;

}  // namespace

Ellipsoid ellipsoidFor(int selector) {
  if (selector == kWgs84) return Ellipsoid{6378137.0, 0.0033528106647478};
  return Ellipsoid{6377397.155, 0.00334277318};
}

void geodeticToGeocentric(double latitude, double longitude, double height, double& x, double& y,
                          double& z, int ellipsoid) {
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

void shiftDatum(double& x, double& y, double& z, int direction) {
  if (direction == kTokyoToWgs84) {
    x += -147.54;
    y += 507.26;
    z += 680.47;
  } else {
    x += 147.54;
    y += -507.26;
    z += -680.47;
  }
}

void geocentricToGeodetic(double x, double y, double z, double& latitude, double& longitude,
                          double& height, int ellipsoid) {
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
  geodeticToGeocentric(phi, lambda, 0, x, y, z, kBessel1841);
  shiftDatum(x, y, z, kTokyoToWgs84);
  geocentricToGeodetic(x, y, z, phi, lambda, h, kWgs84);
  latitude = (phi * 180) / kPi;
  longitude = (lambda * 180) / kPi;
}
