/*
 * Checks the arithmetic of a tile's section and the exact text of the control file's blocks. The
 * tests call the free functions and compare values or strings in memory, so none of them creates a
 * file. Expected texts are spelled out in full where the layout matters, blanks before "="
 * included; a change of format has to be made here too.
 */
#include "control_file.h"

#include <gtest/gtest.h>

#include "mem/mem_extent.h"
#include "mem/mem_header_testing.h"

namespace {

// A .mem tile of 200 x 200 cells, at the step 1 and 4.
TEST(SectionFor, WorkedExample) {
  const Edges e = extentOf(workedExampleHeader());
  SourceSection s1 = sectionFor(1, "", e, "533945.raw", kGridSize, kGridSize, 1);
  // Exact comparison of doubles is right here: the corner is copied, not computed.
  EXPECT_EQ(s1.lat, e.north);
  EXPECT_EQ(s1.lon, e.west);
  EXPECT_EQ(s1.numOfCellsPerLine, 200);
  EXPECT_EQ(s1.numOfLines, 200);
  // The expected values have twelve decimals, so the tolerance is half a unit of the last one.
  EXPECT_NEAR(s1.cellXdimensionDeg, 0.000624946876, 5e-13);
  EXPECT_NEAR(s1.cellYdimensionDeg, 0.000416619757, 5e-13);
  SourceSection s4 = sectionFor(1, "", e, "533945.raw", kGridSize, kGridSize, 4);
  EXPECT_EQ(s4.numOfCellsPerLine, 50);
  // Not four times the rounded figure above, which would end in 504: the step multiplies the
  // unrounded extent.
  EXPECT_NEAR(s4.cellXdimensionDeg, 0.002499787505, 5e-13);
  EXPECT_NEAR(s4.cellYdimensionDeg, 0.001666479029, 5e-13);
}

TEST(SectionFor, GridSpacingOverItsCells) {
  // North, south, west, east.
  const Edges e{35.25 + 1 / 120.0, 35.25, 138.5, 138.5125};
  SourceSection s = sectionFor(3, "FG-GML-5238-74-00 5m", e, "a.raw", 225, 150, 4);
  // 225 / 4 and 150 / 4 leave remainders, which are dropped. Dividing the width by these 56 cells
  // would give about 0.0002232 instead of 0.0002222 and fail the spacing check below.
  EXPECT_EQ(s.numOfCellsPerLine, 56);
  EXPECT_EQ(s.numOfLines, 37);
  // A tertiary mesh is 45" wide and 30" high: 1/80 degree over 225 columns
  // and 1/120 over 150 rows, 1/18000 degree a cell each way; four of them.
  EXPECT_NEAR(s.cellXdimensionDeg, 1 / 4500.0, 1e-15);
  // The tolerance leaves room for the rounding of the edges: near 138.5 a double is off by up to
  // about 1.4e-14, which the factor 4/225 shrinks to under 3e-16.
  EXPECT_NEAR(s.cellYdimensionDeg, 1 / 4500.0, 1e-15);
  EXPECT_EQ(s.lat, e.north);
  EXPECT_EQ(s.lon, e.west);
}

// Default bounds are inverted, north below south, and are written as they stand: the text function
// has no special case for a run without tiles.
TEST(ControlFileText, NoSourcesAndNoRange) {
  EXPECT_EQ(closingSectionsText(0, "Auto", DestinationBounds{}),
            "[Source]\n"
            "Type = MultiSource\n"
            "NumberOfSources = 0\n"
            "\n"
            "[Destination]\n"
            "LOD                 = Auto\n"
            "DestDir             = \".\"\n"
            "DestBaseFileName    = \"dm50\"\n"
            "NorthLat            = -10000.000000\n"
            "SouthLat            = 10000.000000\n"
            "WestLong            = 10000.000000\n"
            "EastLong            = -10000.000000\n");
}

TEST(ControlFileText, ClosingSectionsRoundAndCopyLod) {
  // Chosen to round both ways at six decimals: 35.6699005280 goes up to 35.669901, 35.7532244801
  // down to 35.753224.
  DestinationBounds b{35.7532244801, 35.6699005280, 139.6217856960, 139.7467750710};
  // A level that is no plain number shows that the text is copied without being parsed.
  std::string text = closingSectionsText(3, "8 or so", b);
  EXPECT_NE(text.find("NumberOfSources = 3\n\n[Destination]\n"), std::string::npos);
  EXPECT_NE(text.find("LOD                 = 8 or so\n"), std::string::npos);
  EXPECT_NE(text.find("NorthLat            = 35.753224\n"
                      "SouthLat            = 35.669901\n"
                      "WestLong            = 139.621786\n"
                      "EastLong            = 139.746775\n"),
            std::string::npos);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(ControlFileText, SourceSectionByteForByte) {
  SourceSection s;
  s.number = 12;
  s.mapName = "\x93\x8c\x8b\x9e  TOKYO         ";  // Shift-JIS, blank padded to 20 bytes
  s.sourceFile = "533945.raw";
  s.lat = 35.75;
  s.lon = -139.625;
  s.numOfCellsPerLine = 50;
  s.numOfLines = 50;
  s.cellXdimensionDeg = 0.0025;
  // A value without a finite decimal form shows where the digits stop, while 0.0025 shows that
  // short ones are filled up with zeros.
  s.cellYdimensionDeg = 1.0 / 3.0;
  EXPECT_EQ(sourceSectionText(s),
            "; \x93\x8c\x8b\x9e  TOKYO         \n"
            "[Source12]\n"
            "Type              = ElevS16LSB\n"
            "SourceDir         = \".\"\n"
            "SourceFile        = \"533945.raw\"\n"
            "CellType          = S16LSB\n"
            "Lat               = 35.7500000000000000\n"
            "Lon               = -139.6250000000000000\n"
            "NumOfCellsPerLine = 50\n"
            "NumOfLines        = 50\n"
            "CellXdimensionDeg = 0.0025000000000000\n"
            "CellYdimensionDeg = 0.3333333333333333\n"
            "ScaleinMeters     = 1.0\n"
            "\n");
}

// 1e300 has 301 digits before the point, so its line of 331 characters overflows the 128-byte
// buffer of format() and takes the second pass. The digits after the leading zeros are those of
// the double nearest to 1e300.
TEST(ControlFileText, HugeBoundsAreWrittenWhole) {
  DestinationBounds b{1e300, -1e300, 0, 0};
  std::string text = closingSectionsText(0, "Auto", b);
  EXPECT_NE(text.find("NorthLat            = 1000000000000000052504760255204420248704468581"),
            std::string::npos);
}

}  // namespace
