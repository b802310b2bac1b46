/*
 * Checks the figures that go into a section, and how a source's kind is told, without reading or
 * writing files. A worked header is carried from Tokyo datum corners to an extent and on to the
 * section's cell counts and spacing. Further tests cover shared edges, the widening of the bounds
 * and grids that the step does not divide evenly. The kind of a source is checked from its first
 * and last bytes, and from its name when it has none.
 */
#include "source_conversion.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

MemHeader workedExampleHeader() {
  // The numbers are degrees, minutes and seconds run together: 354000 is 35°40'00" and 1393730 is
  // 139°37'30", or 139.625 degrees.
  MemHeader h;
  h.southLat = dmsToDegrees(354000);
  h.westLon = dmsToDegrees(1393730);
  h.northLat = dmsToDegrees(354500);
  h.eastLon = dmsToDegrees(1394500);
  h.mapName = std::string(20, ' ');
  return h;
}

TEST(ExtentAndSection, WorkedExample) {
  SourceExtent e = extentOf(workedExampleHeader());
  EXPECT_NEAR(e.north, 35.753224480, 5e-10);
  EXPECT_NEAR(e.south, 35.669900528, 5e-10);
  EXPECT_NEAR(e.west, 139.621785696, 5e-10);
  EXPECT_NEAR(e.east, 139.746775071, 5e-10);
  SourceSection s1 = sectionFor(1, workedExampleHeader(), e, "533945.raw", 1);
  EXPECT_EQ(s1.lat, e.north);
  EXPECT_EQ(s1.lon, e.west);
  EXPECT_EQ(s1.numOfCellsPerLine, 200);
  EXPECT_EQ(s1.numOfLines, 200);
  EXPECT_NEAR(s1.cellXdimensionDeg, 0.000624946876, 5e-13);
  EXPECT_NEAR(s1.cellYdimensionDeg, 0.000416619757, 5e-13);
  // Step 4 turns 200 cells into 50, each four times as wide, so the section still spans the same
  // extent.
  SourceSection s4 = sectionFor(1, workedExampleHeader(), e, "533945.raw", 4);
  EXPECT_EQ(s4.numOfCellsPerLine, 50);
  EXPECT_NEAR(s4.cellXdimensionDeg, 0.002499787505, 5e-13);
  EXPECT_NEAR(s4.cellYdimensionDeg, 0.001666479029, 5e-13);
}

TEST(ExtentOf, NeighboursShareTheirEdgesExactly) {
  MemHeader h = workedExampleHeader();
  MemHeader east = h, north = h;
  east.westLon = h.eastLon;
  east.eastLon = dmsToDegrees(1395230);
  north.southLat = h.northLat;
  north.northLat = dmsToDegrees(355000);
  // Compared without a tolerance: both sides shift the same two corners, so even the last bit must
  // agree.
  EXPECT_EQ(extentOf(east).west, extentOf(h).east);
  EXPECT_EQ(extentOf(north).south, extentOf(h).north);
}

TEST(WidenBounds, EachBoundOnItsOwn) {
  DestinationBounds b;
  // The values stand in the order north, south, west, east. This first call has to replace all
  // four starting bounds.
  widenBounds(b, SourceExtent{36, 35, 139, 140});
  EXPECT_EQ(b.north, 36);
  EXPECT_EQ(b.south, 35);
  EXPECT_EQ(b.west, 139);
  EXPECT_EQ(b.east, 140);
  widenBounds(b, SourceExtent{35.5, 35.2, 139.1, 140.5});  // further east only
  EXPECT_EQ(b.north, 36);
  EXPECT_EQ(b.south, 35);
  EXPECT_EQ(b.west, 139);
  EXPECT_EQ(b.east, 140.5);
}

}  // namespace

namespace {

TEST(SourceKindOf, FirstBytesNotNames) {
  struct Case {
    std::string head;
    SourceKind kind;
  };
  // The length is given because the text holds zero bytes, at the first of which a plain literal
  // would end.
  const std::string zipEnd("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22);
  const Case cases[] = {
      {"<?xm", SourceKind::kGml},
      {"\xef\xbb\xbf<", SourceKind::kGml},
      {"<", SourceKind::kGml},
      {std::string("PK\x03\x04", 4), SourceKind::kZip},
      {"5339", SourceKind::kMem},
      {"\xef\xbb\xbf"
       "5",
       SourceKind::kMem},
      // Every file that begins with "PK" is a zip: an empty one is its end
      // record alone.
      {zipEnd, SourceKind::kZip},
      {"PK", SourceKind::kZip},
      // White space before the markup is still GML.
      {" <?x", SourceKind::kGml},
      {"\r\n<?xml", SourceKind::kGml},
      {"\xef\xbb\xbf\t \r\n<", SourceKind::kGml},
      {std::string(200, ' ') + "<", SourceKind::kGml},
      {" 5339", SourceKind::kMem},
      {"\r\n", SourceKind::kMem},
      // UTF-16, either byte order: the GML reader says why it is not read.
      {std::string("\xff\xfe<\0?\0", 6), SourceKind::kGml},
      {std::string("\xfe\xff\0<\0?", 6), SourceKind::kGml},
  };
  // The second argument is the last 22 bytes, or the whole text when it is shorter. The name is
  // "a.mem" throughout, so a zip or GML result can only come from the bytes.
  for (const Case& c : cases)
    EXPECT_EQ(
        sourceKindOf(c.head, c.head.substr(c.head.size() > 22 ? c.head.size() - 22 : 0), "a.mem"),
        c.kind)
        << c.head;
  // A zip with bytes in front of it (a self-extracting archive) ends as a
  // zip does; a .mem file never does.
  EXPECT_EQ(sourceKindOf("MZ\x90\0", zipEnd, "a.exe"), SourceKind::kZip);
  EXPECT_EQ(sourceKindOf("533945250001995", "  \r\n", "a.zip"), SourceKind::kMem);
}

TEST(SourceKindOf, AnEmptyFileByItsNamesEnding) {
  struct Case {
    const char* name;
    SourceKind kind;
  };
  // Only the last ending counts, and it needs its dot: "zip" and "a.zip.txt" both fall back to
  // .mem, as does an empty name.
  const Case cases[] = {
      {"FG-GML-5339-45-DEM10B.zip", SourceKind::kZip},
      {"D:\\dl\\A.ZIP", SourceKind::kZip},
      {"FG-GML-5339-45-DEM10B.xml", SourceKind::kGml},
      {"a.Xml", SourceKind::kGml},
      {"533945.mem", SourceKind::kMem},
      {"zip", SourceKind::kMem},
      {"a.zip.txt", SourceKind::kMem},
      {"", SourceKind::kMem},
  };
  for (const Case& c : cases) EXPECT_EQ(sourceKindOf("", "", c.name), c.kind) << c.name;
}

TEST(SectionFor, GridSpacingOverItsCells) {
  const SourceExtent e{35.25 + 1 / 120.0, 35.25, 138.5, 138.5125};
  // Neither side is a multiple of 4, so one column and two rows are left over.
  SourceSection s = sectionFor(3, "FG-GML-5238-74-00 5m", e, "a.raw", 225, 150, 4);
  EXPECT_EQ(s.numOfCellsPerLine, 56);
  EXPECT_EQ(s.numOfLines, 37);
  // The divisor is 225, not the 224 columns that the 56 cells cover. Exact equality holds because
  // the expression multiplies and divides in the same order as sectionFor.
  EXPECT_EQ(s.cellXdimensionDeg, (e.east - e.west) * 4 / 225.0);
  EXPECT_EQ(s.cellYdimensionDeg, (e.north - e.south) * 4 / 150.0);
  EXPECT_EQ(s.lat, e.north);
  EXPECT_EQ(s.lon, e.west);
}

}  // namespace
