/*
 * Checks the mesh code functions against known corners, against neighbouring meshes and against
 * malformed codes. Corners are compared with a small tolerance, while edges that two meshes share
 * must be equal to the last bit. The codes are picked to cross each kind of mesh boundary and to
 * reach each refusal in meshExtentOf.
 */
#include "mesh_code.h"

#include <gtest/gtest.h>

namespace {

TEST(MeshExtentOf, PublishedCorners) {
  // 5238-74-00: the sample DEM5A file's envelope, 35.25 138.5 to
  // 35.258333333 138.5125; 5339-45: the secondary mesh of Tokyo's west,
  // 35°40' to 35°45' N, 139°37'30" to 139°45' E.
  struct Case {
    const char* code;
    double south, west, north, east;
  };
  const Case cases[] = {
      {"52387400", 35.25, 138.5, 35.25 + 1 / 120.0, 138.5125},
      {"533945", 35 + 40 / 60.0, 139.625, 35.75, 139.75},
      // 24 + 15' + 4'30", 124 + 6'45"
      {"36243099", 24.325, 124.1125, 24 + 20 / 60.0, 124.125},
  };
  for (const Case& c : cases) {
    Edges e;
    ASSERT_TRUE(meshExtentOf(c.code, &e)) << c.code;
    // The expected values are sums of rounded fractions, so they may differ from the single
    // division in the last bits; EXPECT_DOUBLE_EQ allows for that.
    EXPECT_DOUBLE_EQ(e.south, c.south) << c.code;
    EXPECT_DOUBLE_EQ(e.west, c.west) << c.code;
    EXPECT_DOUBLE_EQ(e.north, c.north) << c.code;
    EXPECT_DOUBLE_EQ(e.east, c.east) << c.code;
  }
}

TEST(MeshExtentOf, NeighboursShareEdgesExactly) {
  // Across a tertiary, a secondary and a primary boundary, each way.
  const char* pairs[][2] = {
      {"52387400", "52387401"}, {"52387409", "52387500"}, {"52387709", "52397000"}};
  for (auto& pair : pairs) {
    Edges west, east;
    ASSERT_TRUE(meshExtentOf(pair[0], &west) && meshExtentOf(pair[1], &east));
    // Plain equality on purpose: EXPECT_DOUBLE_EQ would let two edges a few units in the last
    // place apart pass as shared.
    EXPECT_EQ(west.east, east.west) << pair[0];
  }
  const char* columns[][2] = {
      {"52387400", "52387410"}, {"52386490", "52387400"}, {"52387090", "53380000"}};
  // In the last pair 52387090 ends at step 80 * 52 + 70 + 9 + 1 = 4240, which is 80 * 53, where
  // 53380000 begins.
  for (auto& pair : columns) {
    Edges south, north;
    ASSERT_TRUE(meshExtentOf(pair[0], &south) && meshExtentOf(pair[1], &north));
    EXPECT_EQ(south.north, north.south) << pair[0];
  }
  // A secondary mesh spans 10 steps and a tertiary one 1, yet both must end alike: 523874 at 4230
  // + 10 and 52387499 at 4239 + 1.
  Edges secondary, first, last;
  ASSERT_TRUE(meshExtentOf("523874", &secondary) && meshExtentOf("52387400", &first) &&
              meshExtentOf("52387499", &last));
  EXPECT_EQ(secondary.south, first.south);
  EXPECT_EQ(secondary.west, first.west);
  EXPECT_EQ(secondary.north, last.north);
  EXPECT_EQ(secondary.east, last.east);
}

// Pairs whose shared edge, computed as the one's edge plus a mesh's extent,
// is not the double of the other's edge: only counting whole steps gives both
// the same value.
TEST(MeshExtentOf, SharedEdgesWhereAddingTheExtentWouldMissThem) {
  const char* northOf[][2] = {{"534003", "534013"}, {"53401320", "53401330"}};
  for (auto& pair : northOf) {
    Edges south, north;
    ASSERT_TRUE(meshExtentOf(pair[0], &south) && meshExtentOf(pair[1], &north));
    EXPECT_EQ(south.north, north.south) << pair[0];
  }
  const char* eastOf[][2] = {{"53390001", "53390002"}, {"53390101", "53390102"}};
  for (auto& pair : eastOf) {
    Edges west, east;
    ASSERT_TRUE(meshExtentOf(pair[0], &west) && meshExtentOf(pair[1], &east));
    EXPECT_EQ(west.east, east.west) << pair[0];
  }
}

TEST(TertiaryPlaceOf, RowFromTheSouthColumnFromTheWest) {
  struct Case {
    const char* code;
    int row, column;
  };
  // Row and column differ in every case, so swapping the two digits would fail.
  for (const Case& c : {Case{"52387409", 0, 9}, Case{"52387490", 9, 0}, Case{"53394537", 3, 7}}) {
    const TertiaryPlace place = tertiaryPlaceOf(c.code);
    EXPECT_EQ(place.row, c.row) << c.code;
    EXPECT_EQ(place.column, c.column) << c.code;
  }
}

TEST(MeshExtentOf, RefusesWhatIsNoMesh) {
  Edges e;
  // The first four have a wrong length and the next two an 8 as a secondary digit. The last three
  // have eight characters, so only the digit check can refuse them.
  for (const char* code : {"", "5238", "5238740", "523874000", "52388400", "52387800", "5238a400",
                           "52387 00", "-2387400"})
    EXPECT_FALSE(meshExtentOf(code, &e)) << code;
}

TEST(DashedMeshCode, AsFileNamesWriteIt) {
  EXPECT_EQ(dashedMeshCode("52387400"), "5238-74-00");
  EXPECT_EQ(dashedMeshCode("392676"), "3926-76");
}

}  // namespace
