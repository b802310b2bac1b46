// Tokyo datum (Bessel 1841) to WGS 84, by a three-parameter geocentric
// translation:
//   geodetic (Bessel) -> X, Y, Z -> + (-147.54, +507.26, +680.47) m
//   -> geodetic (WGS 84) by Bowring's closed-form inverse (one step).
// Every step is evaluated left to right in IEEE double precision, in the order
// written, with the literals below; results agree with published values to
// 1e-12 degree. sin, cos and atan are the correctly rounded ones of
// correctly_rounded.h, so that every system computes the same bits. The shift
// is a single translation for all of Japan, not the grid-based correction of
// the surveying authority, and away from Tokyo the two differ by metres:
// plenty for 50 m terrain.
#ifndef CONVERTER_MEM_DATUM_H_
#define CONVERTER_MEM_DATUM_H_

// The reference ellipsoids, each by its two defining constants (datum.cpp
// gives their sources).
enum class EllipsoidKind { kWgs84, kBessel1841 };

// The two ways of the Tokyo datum's three-parameter shift.
enum class DatumShift { kTokyoToWgs84, kWgs84ToTokyo };

struct Ellipsoid {
  double semiMajorAxis;  // a, metres
  double flattening;     // f, as the decimal literal (not from 1/f)
};

Ellipsoid ellipsoidFor(EllipsoidKind kind);

// Angles in radians, lengths in metres.
//   e2 = (2 - f) f,  N = a / sqrt(1 - e2 sin^2 phi)
//   X = (N + h) cos phi cos lam,  Y = (N + h) cos phi sin lam,
//   Z = ((1 - e2) N + h) sin phi
void geodeticToGeocentric(double latitude, double longitude, double height, double& x, double& y,
                          double& z, EllipsoidKind ellipsoid);

void shiftDatum(double& x, double& y, double& z, DatumShift direction);

// Bowring (1976), one step:
//   b = (1 - f) a,  p = sqrt(X^2 + Y^2),  theta = atan(Z a / (p b))
//   phi = atan((Z + e'2 b sin^3 theta) / (p - e2 a cos^3 theta))
//   lam = atan(Y / X) + pi,  h = p / cos phi - N
// The longitude formula holds where X < 0 (longitudes between 90 and 270
// degrees east), which covers every position of the Tokyo datum's area.
void geocentricToGeodetic(double x, double y, double z, double& latitude, double& longitude,
                          double& height, EllipsoidKind ellipsoid);

// Decimal degrees in the Tokyo datum, replaced in place by WGS 84 degrees.
void tokyoToWgs84(double& latitude, double& longitude);

#endif  // CONVERTER_MEM_DATUM_H_
