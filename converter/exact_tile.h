// A tile as its GeoTIFFs hold it: per cell of the tile (thinned as its RAW
// file is) the height in Float32 metres, kNoHeight where nothing settles the
// cell, and the code of the data it took (SourceCode).
#ifndef CONVERTER_EXACT_TILE_H_
#define CONVERTER_EXACT_TILE_H_

#include <cstdint>
#include <string>

#include "dem_tile.h"
#include "mem_reader.h"
#include "sample_grid.h"

// Where a cell came from: the grid spacing in metres of the GSI data whose
// height it took (1, 5 or 10), or one of these.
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

// The spacing code of a GSI source from its map name, which ends in the
// spacing its file states ("FG-GML-5238-74-00 5m", blank padded): the metres,
// kSourceNothing when the name ends otherwise.
uint8_t spacingCode(const std::string& mapName);

// The tile's cells rows 0, step, 2 step ... and of each the columns 0, step,
// 2 step ...: each height with a value, `code` its source; the rest no data.
void exactFromTile(const DemTile& tile, int thinout, uint8_t code, ExactTile* exact);

// A .mem grid's samples, thinned the same way, each from a .mem source.
void exactFromMem(const ElevationGrid& grid, int thinout, ExactTile* exact);

#endif  // CONVERTER_EXACT_TILE_H_
