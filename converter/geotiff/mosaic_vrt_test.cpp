#include "mosaic_vrt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

const MosaicBand kHeights{"Float32", "-9999"};

// Moves on by one character after each match, so overlapping matches would count too.
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// What GDAL takes from the text: the raster's size, its transform and where
// each source lands, in cells of the raster.
struct ReadBack {
  int width = 0, height = 0;
  double west = 0, cellWidth = 0, north = 0, cellHeight = 0;  // cellHeight > 0
};

ReadBack readBack(const std::string& text) {
  ReadBack r;
  const size_t size = text.find("<VRTDataset ");
  EXPECT_EQ(std::sscanf(text.c_str() + size, "<VRTDataset rasterXSize=\"%d\" rasterYSize=\"%d\"",
                        &r.width, &r.height),
            2);
  double zero1, zero2, negativeHeight;
  const size_t transform = text.find("<GeoTransform>");
  EXPECT_EQ(std::sscanf(text.c_str() + transform, "<GeoTransform>%lf, %lf, %lf, %lf, %lf, %lf",
                        &r.west, &r.cellWidth, &zero1, &r.north, &zero2, &negativeHeight),
            6);
  r.cellHeight = -negativeHeight;
  return r;
}

// The DstRect text of the source named `fileName` as written.
std::string dstRectOf(const std::string& text, const std::string& fileName) {
  const size_t source = text.find(">" + fileName + "</SourceFilename>");
  EXPECT_NE(source, std::string::npos) << fileName;
  const size_t at = text.find("<DstRect ", source);
  return text.substr(at, text.find("/>", at) - at);
}

// Whether the source is read cell for cell: whole offsets and sizes.
bool isWhole(const std::string& rect) {
  double at[4];
  if (std::sscanf(rect.c_str(), "<DstRect xOff=\"%lf\" yOff=\"%lf\" xSize=\"%lf\" ySize=\"%lf\"",
                  &at[0], &at[1], &at[2], &at[3]) != 4)
    return false;
  for (double value : at)
    if (value != std::floor(value)) return false;
  return true;
}

// A 50 m .mem tile lies where the datum shift put its corner, off every GSI
// grid; its cells are 2.25" by 1.5", not square. A 10 m GSI tile lies on the
// grid of the mesh system, 0.4" square.
constexpr double kMemWidth = 0.125 / 200, kMemHeight = 1.0 / 12 / 200;
constexpr double kTenMetres = 0.125 / 1125;
constexpr double kShiftNorth = 0.0032137, kShiftWest = -0.0032516;

MosaicTile memTile(const char* name, double north, double west) {
  return {name, 200, 200,
          GeoReference{north + kShiftNorth, west + kShiftWest, kMemWidth, kMemHeight}};
}
MosaicTile tenMetreTile(const char* name, double north, double west) {
  return {name, 1125, 750, GeoReference{north, west, kTenMetres, kTenMetres}};
}

MosaicTile fiveMetreTile(const char* name, double north, double west) {
  return {name, 225, 150, GeoReference{north, west, 0.125 / 2250, 1.0 / 12 / 1500}};
}

TEST(MosaicVrt, TheGridIsTheTopTilesAndTheBoxHoldsEveryTile) {
  struct Case {
    const char* what;
    std::vector<MosaicTile> tiles;       // the last one on top, its grid the mosaic's
    std::vector<std::string> onTheGrid;  // read without resampling
  };
  const Case cases[] = {
      {"a .mem tile alone", {memTile("mem.tif", 35.75, 139.625)}, {"mem.tif"}},
      {"a GSI tile inside a .mem tile",
       {memTile("mem.tif", 35.75, 139.625), tenMetreTile("gsi.tif", 35.75, 139.625)},
       {"gsi.tif"}},
      {"a .mem tile east of GSI tiles, reaching furthest east and south",
       {memTile("mem.tif", 35.75, 139.75), tenMetreTile("a.tif", 35.75, 139.625),
        tenMetreTile("b.tif", 35.75 - 1.0 / 12, 139.625 - 0.125)},
       {"a.tif", "b.tif"}},
      {"a .mem tile north-west of a GSI tile",
       {memTile("mem.tif", 35.75 + 1.0 / 12, 139.625 - 0.125),
        tenMetreTile("gsi.tif", 35.75, 139.625)},
       {"gsi.tif"}},
      // Two 5 m tertiary meshes a column of meshes apart: the top tile's
      // corner and a whole number of cells from it is not the other's corner
      // to the last bit.
      {"5 m tiles of one grid",
       {fiveMetreTile("west.tif", 35.5, 139 + 1.0 / 80),
        fiveMetreTile("top.tif", 35.5, 139 + 2.0 / 80)},
       {"west.tif", "top.tif"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = mosaicVrtText(c.tiles, kHeights);
    const ReadBack r = readBack(text);
    const GeoReference& top = c.tiles.back().where;
    EXPECT_EQ(r.cellWidth, top.cellWidth);
    EXPECT_EQ(r.cellHeight, top.cellHeight);
    // The raster's corner on the top tile's grid.
    const double columnsOff = (top.west - r.west) / r.cellWidth;
    const double rowsOff = (r.north - top.north) / r.cellHeight;
    EXPECT_NEAR(columnsOff, std::round(columnsOff), 1e-6);
    EXPECT_NEAR(rowsOff, std::round(rowsOff), 1e-6);
    // Every tile inside the raster, and less than a cell of it beyond the
    // tiles on each side.
    double north = -HUGE_VAL, south = HUGE_VAL, west = HUGE_VAL, east = -HUGE_VAL;
    for (const MosaicTile& t : c.tiles) {
      north = std::max(north, t.where.north);
      south = std::min(south, t.where.north - t.rows * t.where.cellHeight);
      west = std::min(west, t.where.west);
      east = std::max(east, t.where.west + t.columns * t.where.cellWidth);
    }
    const double rasterEast = r.west + r.width * r.cellWidth;
    const double rasterSouth = r.north - r.height * r.cellHeight;
    const double eps = 1e-9;
    EXPECT_LE(r.west, west + eps);
    EXPECT_GT(r.west, west - r.cellWidth);
    EXPECT_GE(r.north, north - eps);
    EXPECT_LT(r.north, north + r.cellHeight);
    EXPECT_GE(rasterEast, east - eps);
    EXPECT_LT(rasterEast, east + r.cellWidth);
    EXPECT_LE(rasterSouth, south + eps);
    EXPECT_GT(rasterSouth, south - r.cellHeight);
    for (const std::string& name : c.onTheGrid)
      EXPECT_TRUE(isWhole(dstRectOf(text, name))) << name << ": " << dstRectOf(text, name);
    // A tile on the raster's west or north edge gives it its own corner, as
    // its GeoTIFF has it.
    for (const MosaicTile& t : c.tiles) {
      if (!isWhole(dstRectOf(text, t.fileName))) continue;
      if (t.where.west == west) {
        EXPECT_EQ(r.west, west) << t.fileName;
      }
      if (t.where.north == north) {
        EXPECT_EQ(r.north, north) << t.fileName;
      }
    }
    EXPECT_EQ(count(text, "<SimpleSource>"), c.tiles.size());
    EXPECT_EQ(text.find("\"-0\""), std::string::npos) << text;
  }
}

TEST(MosaicVrt, ALoneMemTileKeepsItsOwnCellsAndCorner) {
  const MosaicTile mem = memTile("533945.tif", 35.75, 139.625);
  const std::string text = mosaicVrtText({mem}, kHeights);
  EXPECT_NE(text.find("rasterXSize=\"200\" rasterYSize=\"200\""), std::string::npos) << text;
  char transform[200];
  std::snprintf(transform, sizeof transform,
                "<GeoTransform>%.17g, %.17g, 0, %.17g, 0, %.17g</GeoTransform>", mem.where.west,
                kMemWidth, mem.where.north, -kMemHeight);
  EXPECT_NE(text.find(transform), std::string::npos) << text;
  EXPECT_EQ(dstRectOf(text, "533945.tif"),
            "<DstRect xOff=\"0\" yOff=\"0\" xSize=\"200\" ySize=\"200\"");
}

TEST(MosaicVrt, FinestSpacingOverTheUnionSourcesInDrawingOrder) {
  // A 50 m-like tile and a 10 m secondary mesh in its south-east part, half a
  // fine cell off the coarse tile's corner: the grid is the fine tile's.
  const double coarseX = 0.125 / 200, coarseY = 1.0 / 12 / 200;
  const double fineX = 0.125 / 1125, fineY = 1.0 / 12 / 750;
  const std::vector<MosaicTile> tiles = {
      {"coarse.tif", 200, 200, GeoReference{36, 139, coarseX, coarseY}},
      {"a&b.tif", 1125, 750, GeoReference{36 - 1.0 / 24, 139 + 0.0625, fineX, fineY}},
  };
  const std::string text = mosaicVrtText(tiles, kHeights);
  // From half a fine cell west of the coarse tile to the fine tile's east
  // edge, 1/8 of latitude.
  EXPECT_NE(text.find("rasterXSize=\"1688\" rasterYSize=\"1125\""), std::string::npos) << text;
  EXPECT_NE(text.find("EPSG:4326"), std::string::npos);
  char transform[200];
  std::snprintf(transform, sizeof transform,
                "<GeoTransform>%.17g, %.17g, 0, 36, 0, %.17g</GeoTransform>",
                139 + 0.0625 - 563 * fineX, fineX, -fineY);
  EXPECT_NE(text.find(transform), std::string::npos) << text;
  EXPECT_EQ(count(text, "<SimpleSource>"), 2u);
  EXPECT_LT(text.find("coarse.tif"), text.find("a&amp;b.tif"));
  EXPECT_EQ(text.find("a&b"), std::string::npos);
  EXPECT_NE(text.find("relativeToVRT=\"1\""), std::string::npos);
  EXPECT_NE(text.find("<DstRect xOff=\"0.5\" yOff=\"0\" xSize=\"1125\" ySize=\"750\"/>"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<DstRect xOff=\"563\" yOff=\"375\" xSize=\"1125\" ySize=\"750\"/>"),
            std::string::npos)
      << text;
}

TEST(MosaicVrt, NamesAsGdalReadsThemBack) {
  struct Case {
    std::string name, written;
  };
  const Case cases[] = {
      {"533945.tif", "533945.tif"},
      // GDAL strips blanks that begin the text, not one written as a reference.
      {" lead.tif", "&#32;lead.tif"},
      {"  two.tif", "&#32; two.tif"},
      {"in between.tif", "in between.tif"},
      {"tab\there.tif", "tab&#9;here.tif"},
      {"line\nbreak\r.tif", "line&#10;break&#13;.tif"},
      {"a&b<c>\"d'.tif", "a&amp;b&lt;c&gt;&quot;d'.tif"},
      {"\xe8\xa1\xa8"
       "1.tif",
       "\xe8\xa1\xa8"
       "1.tif"},  // 表1, UTF-8 as it stands
  };
  for (const Case& c : cases) {
    const std::string text =
        mosaicVrtText({{c.name, 1, 1, GeoReference{36, 139, 0.1, 0.1}}}, kHeights);
    EXPECT_NE(text.find("<SourceFilename relativeToVRT=\"1\">" + c.written + "</SourceFilename>"),
              std::string::npos)
        << text;
  }
}

TEST(MosaicVrt, DeclaresItsTextUtf8) {
  const std::string text =
      mosaicVrtText({{"a.tif", 1, 1, GeoReference{36, 139, 0.1, 0.1}}}, kHeights);
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VRTDataset ", 0), 0u);
}

#ifndef _WIN32
TEST(MosaicFileName, UnixNamesMustBeUtf8) {
  std::string utf8;
  EXPECT_TRUE(
      mosaicFileName("\xe8\xa1\xa8"
                     "1.tif",
                     &utf8));
  EXPECT_EQ(utf8,
            "\xe8\xa1\xa8"
            "1.tif");
  EXPECT_FALSE(mosaicFileName("\xe9.tif", &utf8));  // é in code page 1252
  EXPECT_FALSE(
      mosaicFileName("\x95\x5c"
                     "1.tif",
                     &utf8));  // 表1 in Shift-JIS
}
#endif

}  // namespace

namespace {

TEST(MosaicVrt, TheBandsTypeAndNoDataGoToTheBandAndEverySource) {
  const std::vector<MosaicTile> tiles = {
      {"a.tif", 200, 200, GeoReference{36, 139, 0.1, 0.1}},
      {"b.tif", 200, 200, GeoReference{36, 159, 0.1, 0.1}},
  };
  for (const MosaicBand& band : {MosaicBand{"Float32", "-9999"}, MosaicBand{"Byte", "0"}}) {
    const std::string text = mosaicVrtText(tiles, band);
    EXPECT_NE(text.find("<VRTRasterBand dataType=\"" + band.dataType +
                        "\" band=\"1\">\n    <NoDataValue>" + band.noData + "</NoDataValue>\n"),
              std::string::npos)
        << text;
    size_t sources = 0;
    const std::string each = "DataType=\"" + band.dataType + "\" BlockXSize=\"256\"";
    for (size_t at = text.find(each); at != std::string::npos; at = text.find(each, at + 1))
      ++sources;
    EXPECT_EQ(sources, 2u) << text;
    EXPECT_EQ(text.find("Int16"), std::string::npos);
  }
}

}  // namespace
