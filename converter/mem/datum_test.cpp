/*
 * Checks the Tokyo to WGS 84 conversion in degrees, then its geocentric stages in metres, then
 * that the inverse functions undo each other.
 */
#include "datum.h"

#include <gtest/gtest.h>

#include <cmath>

#include "words/numbers.h"

namespace {

TEST(TokyoToWgs84, PublishedValues) {
  struct Case {
    double lat, lon, wgsLat, wgsLon;
  };
  const Case cases[] = {
      {35.666666666666664, 139.5, 35.66989552896595, 139.49679800301436},
      {24.0, 123.0, 24.004200364119956, 122.99850085313402},
      {45.5, 148.0, 45.502361432859296, 147.99549620044655},
  };
  for (const Case& c : cases) {
    double lat = c.lat, lon = c.lon;
    tokyoToWgs84(lat, lon);
    EXPECT_NEAR(lat, c.wgsLat, 1e-12) << c.lat << " " << c.lon;
    EXPECT_NEAR(lon, c.wgsLon, 1e-12) << c.lat << " " << c.lon;
  }
}

// Follows the first published point through the steps tokyoToWgs84 chains, so a failure shows
// which step moved.
TEST(TokyoToWgs84, IntermediateGeocentricValues) {
  double phi = (35.666666666666664 * kPi) / 180, lambda = (139.5 * kPi) / 180;
  double x, y, z;
  geodeticToGeocentric(phi, lambda, 0, x, y, z, EllipsoidKind::kBessel1841);
  EXPECT_NEAR(x, -3944249.7727, 1e-4);
  EXPECT_NEAR(y, 3368707.5495, 1e-4);
  EXPECT_NEAR(z, 3697839.7644, 1e-4);
  shiftDatum(x, y, z, DatumShift::kTokyoToWgs84);
  // X gains -147.54: -3944249.7727 becomes -3944397.3127.
  EXPECT_NEAR(x, -3944397.3127, 1e-4);
  EXPECT_NEAR(y, 3369214.8095, 1e-4);
  EXPECT_NEAR(z, 3698520.2344, 1e-4);
  double h;
  geocentricToGeodetic(x, y, z, phi, lambda, h, EllipsoidKind::kWgs84);
  // The point had height 0 on the Bessel ellipsoid; the WGS 84 height differs, and tokyoToWgs84
  // drops it.
  EXPECT_NEAR(h, 38.2788, 1e-4);
}

TEST(Datum, RoundTrips) {
  for (EllipsoidKind ellipsoid : {EllipsoidKind::kWgs84, EllipsoidKind::kBessel1841}) {
    // The longitude has to lie between 90 and 270 degrees, because the inverse adds pi to the
    // arctangent.
    double phi = (35.7 * kPi) / 180, lambda = (139.6 * kPi) / 180;
    double x, y, z, lat, lon, h;
    geodeticToGeocentric(phi, lambda, 0, x, y, z, ellipsoid);
    geocentricToGeodetic(x, y, z, lat, lon, h, ellipsoid);
    EXPECT_NEAR(lat * 180 / kPi, 35.7, 1e-13);
    EXPECT_NEAR(lon * 180 / kPi, 139.6, 1e-13);
    EXPECT_NEAR(h, 0.0, 1e-6);
  }
  double x = -3944249.7727, y = 3368707.5495, z = 3697839.7644;
  shiftDatum(x, y, z, DatumShift::kTokyoToWgs84);
  shiftDatum(x, y, z, DatumShift::kWgs84ToTokyo);
  // Adding and then subtracting the shift rounds twice. The tolerance, about 9.1e-10 m for x,
  // admits one unit in the last place (4.7e-10 m).
  EXPECT_NEAR(x, -3944249.7727, std::abs(x) * 2.3e-16);
  EXPECT_NEAR(y, 3368707.5495, std::abs(y) * 2.3e-16);
  EXPECT_NEAR(z, 3697839.7644, std::abs(z) * 2.3e-16);
}

}  // namespace
