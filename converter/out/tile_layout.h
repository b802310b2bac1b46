// RAW tile: no header, only samples; signed 16-bit whole metres, low byte
// first; grid rows 0, step, 2 step ... (north first) and of each the columns
// 0, step, 2 step ... (west first), columns / step samples per row and
// rows / step rows, so the tile holds exactly the samples that its section
// declares. The one writer of tiles for both source formats.
#ifndef CONVERTER_TILE_LAYOUT_H_
#define CONVERTER_TILE_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <vector>

struct TileBytes {
  const void* data;
  size_t size;
};

// The tile of a grid of columns x rows heights, row after row from the
// north-west, for a step from 1 to the smaller side. Unthinned on a
// little-endian host the grid's own memory is the tile; otherwise the bytes
// are laid out in *buffer.
TileBytes layOutTile(const int16_t* heights, int columns, int rows, int thinout,
                     std::vector<unsigned char>* buffer);

#endif  // CONVERTER_TILE_LAYOUT_H_
