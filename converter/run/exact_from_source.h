// A tile's exact form (geotiff/exact_tile.h) from the tile as the readers
// give it.
#ifndef CONVERTER_RUN_EXACT_FROM_SOURCE_H_
#define CONVERTER_RUN_EXACT_FROM_SOURCE_H_

#include "geotiff/exact_tile.h"
#include "gsi/dem_tile.h"
#include "mem/mem_reader.h"

// The tile's cells rows 0, step, 2 step ... and of each the columns 0, step,
// 2 step ...: each height with a value (exact where the tile carries
// exact heights, else its whole metres), `code` its source unless the tile
// kept each cell's (DemTile::sources()) (kSourceInlandWater
// where it was filled from the shore), the sea 0 m (kSourceSea), the rest no
// data. Unthinned, the tile's exact heights and sources become the exact
// form's, not copied: the tile carries neither after it.
void exactFromTile(DemTile* tile, int thinout, uint8_t code, ExactTile* exact);

// A .mem grid's heights as written, thinned the same way, each from a .mem
// source; no data where the grid has none.
void exactFromMem(const ExactElevations& grid, int thinout, ExactTile* exact);

#endif  // CONVERTER_RUN_EXACT_FROM_SOURCE_H_
