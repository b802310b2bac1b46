#include "control_file.h"

#include <gtest/gtest.h>

namespace {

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
  DestinationBounds b{35.7532244801, 35.6699005280, 139.6217856960, 139.7467750710};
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

TEST(ControlFileText, HugeBoundsAreWrittenWhole) {
  DestinationBounds b{1e300, -1e300, 0, 0};
  std::string text = closingSectionsText(0, "Auto", b);
  EXPECT_NE(text.find("NorthLat            = 1000000000000000052504760255204420248704468581"),
            std::string::npos);
}

}  // namespace
