#include "mosaic_vrt.h"

#include <gtest/gtest.h>

namespace {

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(MosaicVrt, FinestSpacingOverTheUnionSourcesInDrawingOrder) {
  // A 50 m-like tile and a 10 m secondary mesh in its south-east part.
  const double coarseX = 0.125 / 200, coarseY = 1.0 / 12 / 200;
  const double fineX = 0.125 / 1125, fineY = 1.0 / 12 / 750;
  const std::vector<MosaicTile> tiles = {
      {"coarse.tif", 200, 200, GeoReference{36, 139, coarseX, coarseY}},
      {"a&b.tif", 1125, 750, GeoReference{36 - 1.0 / 24, 139 + 0.0625, fineX, fineY}},
  };
  const std::string text = mosaicVrtText(tiles, MosaicBand{"Float32", "-9999"});
  // 0.1875 degrees of longitude and 1/8 of latitude at the fine spacing.
  EXPECT_NE(text.find("rasterXSize=\"1688\" rasterYSize=\"1125\""), std::string::npos) << text;
  EXPECT_NE(text.find("EPSG:4326"), std::string::npos);
  // The band and each source of the type given, no-data where no tile is.
  EXPECT_NE(text.find("<VRTRasterBand dataType=\"Float32\" band=\"1\">\n"
                      "    <NoDataValue>-9999</NoDataValue>\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(count(text, "DataType=\"Float32\" BlockXSize=\"256\""), 2u);
  EXPECT_EQ(count(text, "Int16"), 0u);
  char transform[200];
  std::snprintf(transform, sizeof transform,
                "<GeoTransform>139, %.17g, 0, 36, 0, %.17g</GeoTransform>", fineX, -fineY);
  EXPECT_NE(text.find(transform), std::string::npos) << text;
  EXPECT_EQ(count(text, "<SimpleSource>"), 2u);
  EXPECT_LT(text.find("coarse.tif"), text.find("a&amp;b.tif"));
  EXPECT_EQ(text.find("a&b"), std::string::npos);
  EXPECT_NE(text.find("relativeToVRT=\"1\""), std::string::npos);
  EXPECT_NE(text.find("<DstRect xOff=\"0\" yOff=\"0\" xSize=\"1125\" ySize=\"750\"/>"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<DstRect xOff=\"562.5\" yOff=\"375\" xSize=\"1125\" ySize=\"750\"/>"),
            std::string::npos)
      << text;
}

}  // namespace
