/*
 * Checks a tile's WGS 84 edges against worked values and against its neighbours' edges.
 */
#include "mem_extent.h"

#include <gtest/gtest.h>

#include "mem_header_testing.h"

namespace {

TEST(ExtentOf, WorkedExample) {
  const Edges e = extentOf(workedExampleHeader());
  EXPECT_NEAR(e.north, 35.753224480, 5e-10);
  EXPECT_NEAR(e.south, 35.669900528, 5e-10);
  EXPECT_NEAR(e.west, 139.621785696, 5e-10);
  EXPECT_NEAR(e.east, 139.746775071, 5e-10);
}

// Exact equality holds because both tiles convert the same two corners and add them in the same
// order, so rounding is identical.
TEST(ExtentOf, NeighboursShareTheirEdgesExactly) {
  MemHeader h = workedExampleHeader();
  MemHeader east = h, north = h;
  east.westLon = h.eastLon;
  east.eastLon = dmsToDegrees(1395230);
  north.southLat = h.northLat;
  north.northLat = dmsToDegrees(355000);
  EXPECT_EQ(extentOf(east).west, extentOf(h).east);
  EXPECT_EQ(extentOf(north).south, extentOf(h).north);
}

}  // namespace
