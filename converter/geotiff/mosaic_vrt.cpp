#include "mosaic_vrt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string number(double value) {
  // Offsets and sizes a hair from a whole number (the spacings are not exact
  // in binary) are that number: GDAL then reads a tile without resampling.
  const double whole = std::round(value);
  if (std::fabs(value - whole) < 1e-6) value = whole;
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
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
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string mosaicVrtText(const std::vector<MosaicTile>& tiles, const MosaicBand& band) {
  double north = -HUGE_VAL, south = HUGE_VAL, west = HUGE_VAL, east = -HUGE_VAL;
  double cellWidth = HUGE_VAL, cellHeight = HUGE_VAL;
  for (const MosaicTile& t : tiles) {
    north = std::max(north, t.where.north);
    south = std::min(south, t.where.north - t.rows * t.where.cellHeight);
    west = std::min(west, t.where.west);
    east = std::max(east, t.where.west + t.columns * t.where.cellWidth);
    cellWidth = std::min(cellWidth, t.where.cellWidth);
    cellHeight = std::min(cellHeight, t.where.cellHeight);
  }
  if (tiles.empty()) north = south = west = east = 0, cellWidth = cellHeight = 1;
  const double width = std::max(1.0, std::ceil((east - west) / cellWidth - 1e-6));
  const double height = std::max(1.0, std::ceil((north - south) / cellHeight - 1e-6));

  std::string text =
      "<VRTDataset rasterXSize=\"" + number(width) + "\" rasterYSize=\"" + number(height) + "\">\n";
  text += "  <SRS dataAxisToSRSAxisMapping=\"2,1\">EPSG:4326</SRS>\n";
  text += "  <GeoTransform>" + number(west) + ", " + number(cellWidth) + ", 0, " + number(north) +
          ", 0, " + number(-cellHeight) + "</GeoTransform>\n";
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
    text += "      <DstRect xOff=\"" + number((t.where.west - west) / cellWidth) + "\" yOff=\"" +
            number((north - t.where.north) / cellHeight) + "\" xSize=\"" +
            number(t.columns * t.where.cellWidth / cellWidth) + "\" ySize=\"" +
            number(t.rows * t.where.cellHeight / cellHeight) + "\"/>\n";
    text += "    </SimpleSource>\n";
  }
  text += "  </VRTRasterBand>\n</VRTDataset>\n";
  return text;
}
