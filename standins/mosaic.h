// Laying RAW tiles onto one regular grid over the destination area.
//
// The grid takes the finest spacing among the tiles, or the smallest whole
// multiple of it that keeps the grid within tmf::kMaxCells, starts at the
// destination's north-west corner and covers the destination to within half
// a cell (the count of rows and columns is rounded to the nearest whole). A
// cell takes the sample of the tile that covers the cell's centre; a tile
// covers from its north-west corner (inclusive) to its south and east edges
// (exclusive), so two tiles that share an edge never both claim a cell. Where tiles overlap, the
// one first in the control file wins. A cell that no tile covers stays tmf::kNoData.
#ifndef STANDINS_MOSAIC_H_
#define STANDINS_MOSAIC_H_

#include <cstdint>
#include <string>
#include <vector>

#include "control_file_reader.h"
#include "tmf_format.h"

// Sizes the grid and fills it with no data. `coarsening` receives the factor
// by which its spacing exceeds the finest source spacing, 1 when the finest
// fits. Fails only for an area no whole factor below 1e15 brings within
// tmf::kMaxCells.
bool planMosaic(const ResampleJob& job, tmf::Mosaic* mosaic, long long* coarsening,
                std::string* error);

// The samples of a tile file's bytes (signed 16 bits, low byte first).
std::vector<int16_t> tileSamples(const std::vector<unsigned char>& bytes);

void paintTile(const TileSource& tile, const std::vector<int16_t>& samples, tmf::Mosaic* mosaic);

#endif  // STANDINS_MOSAIC_H_
