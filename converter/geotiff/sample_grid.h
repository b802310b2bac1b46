// A grid of signed 16-bit samples, row after row from the north-west: a
// tile's samples as its RAW file holds them, or a level of its overviews.
#ifndef CONVERTER_GEOTIFF_SAMPLE_GRID_H_
#define CONVERTER_GEOTIFF_SAMPLE_GRID_H_

#include <cstddef>
#include <cstdint>
#include <vector>

struct SampleGrid {
  int columns = 0;
  int rows = 0;
  std::vector<int16_t> samples;  // columns x rows

  int16_t at(int column, int row) const {
    return samples[static_cast<size_t>(row) * static_cast<size_t>(columns) +
                   static_cast<size_t>(column)];
  }
};

// The next overview: each sample the mean of the 2 x 2 it covers, or of the
// 2 x 1, 1 x 2 or 1 x 1 that an odd last column or row leaves, rounded to the
// nearest whole metre, halves away from zero. ceil(columns / 2) x
// ceil(rows / 2) samples.
SampleGrid halvedByAverage(const SampleGrid& grid);

#endif  // CONVERTER_GEOTIFF_SAMPLE_GRID_H_
