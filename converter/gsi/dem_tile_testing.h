// For the tests only: what a tile knows of a cell beyond its height.
#ifndef CONVERTER_GSI_DEM_TILE_TESTING_H_
#define CONVERTER_GSI_DEM_TILE_TESTING_H_

#include "dem_tile.h"

inline bool hasValue(const DemTile& tile, int cell) {
  return tile.hasValue(cell);
}

#endif  // CONVERTER_GSI_DEM_TILE_TESTING_H_
