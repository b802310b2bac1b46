// The grids of a tile's GeoTIFFs, row after row from the north-west: its
// heights as Float32 metres (kNoHeight where nothing settles a cell) and the
// code of the data each height came from (source_code.h), and each level of
// their overviews.
#ifndef CONVERTER_GEOTIFF_SAMPLE_GRID_H_
#define CONVERTER_GEOTIFF_SAMPLE_GRID_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/large_memory.h"

// The GSI's own mark of a cell without data, and its converters'; no height
// of Japan comes near it.
inline constexpr float kNoHeight = -9999.0f;

template <typename Sample>
struct SampleGrid {
  int columns = 0;
  int rows = 0;
  LargeVector<Sample> samples;  // columns x rows

  Sample at(int column, int row) const {
    return samples[static_cast<size_t>(row) * static_cast<size_t>(columns) +
                   static_cast<size_t>(column)];
  }
};

using HeightGrid = SampleGrid<float>;
using SourceGrid = SampleGrid<uint8_t>;

// The next overview of heights: each sample the mean, in double and then
// rounded to the nearest Float32, of the cells of the 2 x 2 it covers (or of
// the 2 x 1, 1 x 2 or 1 x 1 that an odd last column or row leaves) that have
// a height; kNoHeight where none has. ceil(columns / 2) x ceil(rows / 2).
HeightGrid halvedByMean(const HeightGrid& grid);

// The next overview of source codes: the north-west cell of each 2 x 2. A
// mean of codes means nothing, and the north-west cell is the one a reader
// that picks the nearest sample shows.
SourceGrid halvedByNorthWest(const SourceGrid& grid);

#endif  // CONVERTER_GEOTIFF_SAMPLE_GRID_H_
