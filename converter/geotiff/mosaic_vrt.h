// The mosaic of a run's GeoTIFFs: one GDAL VRT (XML text in UTF-8) that shows
// them all as one layer in WGS 84 over the box that holds them all. A
// VRT draws its sources in order, each over those before it, so the caller
// lists the tiles coarsest first; the grid is that of the last tile, the
// finest, so that it and every tile on the same grid (GSI tiles of one kind
// share the grid of the mesh system) are read cell for cell, without
// resampling.
#ifndef CONVERTER_GEOTIFF_MOSAIC_VRT_H_
#define CONVERTER_GEOTIFF_MOSAIC_VRT_H_

#include <string>
#include <vector>

#include "cog_layout.h"

struct MosaicTile {
  std::string fileName;  // beside the VRT file, in UTF-8 (mosaicFileName)
  int columns = 0;
  int rows = 0;
  GeoReference where;
};

// A name of the run (ANSI code page bytes) as the VRT holds it, in UTF-8.
// False when it has no UTF-8 spelling (on POSIX: bytes that are not UTF-8),
// and the mosaic cannot name that file.
bool mosaicFileName(const std::string& name, std::string* utf8);

// The samples of the layer and of its tiles: GDAL's name of their type, and
// the no-data value, which is also what parts of the box that no tile covers
// read.
struct MosaicBand {
  std::string dataType;  // "Float32", "Byte"
  std::string noData;    // "-9999", "0"
};

// The VRT's text; the tiles, at least one, in drawing order (the last one on
// top).
std::string mosaicVrtText(const std::vector<MosaicTile>& tiles, const MosaicBand& band);

#endif  // CONVERTER_GEOTIFF_MOSAIC_VRT_H_
