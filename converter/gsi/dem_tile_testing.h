// For the tests only: what a tile knows of a cell beyond its height.
#ifndef CONVERTER_GSI_DEM_TILE_TESTING_H_
#define CONVERTER_GSI_DEM_TILE_TESTING_H_

#include "dem_tile.h"

struct DemTileTesting {
  static bool hasValue(const DemTile& tile, int cell) {
    return !DemTile::test(tile.noValue_, cell);
  }
};

inline bool hasValue(const DemTile& tile, int cell) {
  return DemTileTesting::hasValue(tile, cell);
}

#endif  // CONVERTER_GSI_DEM_TILE_TESTING_H_
