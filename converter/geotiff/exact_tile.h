// A tile as its GeoTIFFs hold it: per cell of the tile (thinned as its RAW
// file is) the height in Float32 metres, kNoHeight where nothing settles the
// cell, and the code of the data it took (SourceCode).
#ifndef CONVERTER_GEOTIFF_EXACT_TILE_H_
#define CONVERTER_GEOTIFF_EXACT_TILE_H_

#include <cstdint>

#include "sample_grid.h"

// Where a cell came from: the grid spacing in metres of the GSI data whose
// height it took (1, 5 or 10: spacingCode() of gsi/dem_source.h), or one of
// these.
enum SourceCode : uint8_t {
  kSourceNothing = 0,        // nothing known: the height is kNoHeight
  kSourceMem = 50,           // a .mem grid's
  kSourceSea = 254,          // a sea tuple settled it at 0 m
  kSourceInlandWater = 255,  // inland water, filled from its shore
};

struct ExactTile {
  HeightGrid heights;
  SourceGrid sources;
};

#endif  // CONVERTER_GEOTIFF_EXACT_TILE_H_
