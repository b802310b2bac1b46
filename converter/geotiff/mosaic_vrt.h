// The mosaic of a run's GeoTIFFs: one GDAL VRT (XML text) that shows them all
// as one layer in WGS 84, at the finest spacing among them, over the
// box that holds them all. A VRT draws its sources in order, each over those
// before it, so the caller lists the tiles coarsest first.
#ifndef CONVERTER_GEOTIFF_MOSAIC_VRT_H_
#define CONVERTER_GEOTIFF_MOSAIC_VRT_H_

#include <string>
#include <vector>

#include "cog_layout.h"

struct MosaicTile {
  std::string fileName;  // beside the VRT file
  int columns = 0;
  int rows = 0;
  GeoReference where;
};

// The samples of the layer and its tiles: GDAL's name of their type and the
// no-data value, which parts of the box that no tile covers read too.
struct MosaicBand {
  std::string dataType;  // "Float32", "Byte"
  std::string noData;    // "-9999", "0"
};

// The VRT's text; the tiles in drawing order (the last one on top).
std::string mosaicVrtText(const std::vector<MosaicTile>& tiles, const MosaicBand& band);

#endif  // CONVERTER_GEOTIFF_MOSAIC_VRT_H_
