#include "mosaic_vrt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ansi_text.h"

namespace {

// Offsets and sizes a hair from a whole number (the spacings are not exact in
// binary) are that number: GDAL then reads a tile without resampling.
double snapped(double value) {
  // Adding 0 makes a -0 (a tile at the grid's corner, taken from the other
  // side) the 0 that it is.
  const double whole = std::round(value) + 0.0;
  return std::fabs(value - whole) < 1e-6 ? whole : value;
}

std::string number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", snapped(value));
  return text;
}

std::string escaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // GDAL drops the blanks that begin an element's text (" lead.tif"
        // would be read as "lead.tif") but keeps one written as a character
        // reference; control characters, which XML readers may change or
        // refuse as they stand, go the same way.
        if (static_cast<unsigned char>(c) < 0x20 || (c == ' ' && i == 0))
          out += "&#" + std::to_string(static_cast<int>(c)) + ";";
        else
          out += c;
    }
  }
  return out;
}

}  // namespace

bool mosaicFileName(const std::string& name, std::string* utf8) {
  return utf8FromAnsi(name, utf8);
}

std::string mosaicVrtText(const std::vector<MosaicTile>& tiles, const MosaicBand& band) {
  double north = -HUGE_VAL, south = HUGE_VAL, west = HUGE_VAL, east = -HUGE_VAL;
  for (const MosaicTile& t : tiles) {
    north = std::max(north, t.where.north);
    south = std::min(south, t.where.north - t.rows * t.where.cellHeight);
    west = std::min(west, t.where.west);
    east = std::max(east, t.where.west + t.columns * t.where.cellWidth);
  }
  // The box in cells of the top tile's grid, counted from its north-west
  // corner: whole cells that reach over every tile.
  const GeoReference& grid = tiles.back().where;
  const double firstColumn = std::floor(snapped((west - grid.west) / grid.cellWidth));
  const double endColumn = std::ceil(snapped((east - grid.west) / grid.cellWidth));
  const double firstRow = std::floor(snapped((grid.north - north) / grid.cellHeight));
  const double endRow = std::ceil(snapped((grid.north - south) / grid.cellHeight));
  const double width = std::max(1.0, endColumn - firstColumn);
  const double height = std::max(1.0, endRow - firstRow);
  // The west and north edges: where a tile lies on them, that tile's own
  // corner (as its GeoTIFF gives it), not a value a rounding away from it.
  double gridWest = grid.west + firstColumn * grid.cellWidth;
  double gridNorth = grid.north - firstRow * grid.cellHeight;
  bool westOfTile = false, northOfTile = false;
  for (const MosaicTile& t : tiles) {
    if (snapped((t.where.west - grid.west) / grid.cellWidth) == firstColumn) {
      gridWest = westOfTile ? std::min(gridWest, t.where.west) : t.where.west;
      westOfTile = true;
    }
    if (snapped((grid.north - t.where.north) / grid.cellHeight) == firstRow) {
      gridNorth = northOfTile ? std::max(gridNorth, t.where.north) : t.where.north;
      northOfTile = true;
    }
  }

  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  text +=
      "<VRTDataset rasterXSize=\"" + number(width) + "\" rasterYSize=\"" + number(height) + "\">\n";
  text += "  <SRS dataAxisToSRSAxisMapping=\"2,1\">EPSG:4326</SRS>\n";
  text += "  <GeoTransform>" + number(gridWest) + ", " + number(grid.cellWidth) + ", 0, " +
          number(gridNorth) + ", 0, " + number(-grid.cellHeight) + "</GeoTransform>\n";
  text += "  <Metadata>\n    <MDI key=\"AREA_OR_POINT\">Area</MDI>\n  </Metadata>\n";
  text += "  <VRTRasterBand dataType=\"" + band.dataType + "\" band=\"1\">\n";
  text += "    <NoDataValue>" + band.noData + "</NoDataValue>\n";
  for (const MosaicTile& t : tiles) {
    const std::string columns = std::to_string(t.columns), rows = std::to_string(t.rows);
    text += "    <SimpleSource>\n";
    text +=
        "      <SourceFilename relativeToVRT=\"1\">" + escaped(t.fileName) + "</SourceFilename>\n";
    text += "      <SourceBand>1</SourceBand>\n";
    text += "      <SourceProperties RasterXSize=\"" + columns + "\" RasterYSize=\"" + rows +
            "\" DataType=\"" + band.dataType + "\" BlockXSize=\"256\" BlockYSize=\"256\"/>\n";
    text +=
        "      <SrcRect xOff=\"0\" yOff=\"0\" xSize=\"" + columns + "\" ySize=\"" + rows + "\"/>\n";
    text += "      <DstRect xOff=\"" +
            number((t.where.west - grid.west) / grid.cellWidth - firstColumn) + "\" yOff=\"" +
            number((grid.north - t.where.north) / grid.cellHeight - firstRow) + "\" xSize=\"" +
            number(t.columns * t.where.cellWidth / grid.cellWidth) + "\" ySize=\"" +
            number(t.rows * t.where.cellHeight / grid.cellHeight) + "\"/>\n";
    text += "    </SimpleSource>\n";
  }
  text += "  </VRTRasterBand>\n</VRTDataset>\n";
  return text;
}
