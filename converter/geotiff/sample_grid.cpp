/*
 * Builds one overview level from the level before it, going through the blocks of 2 x 2 in row
 * order so that the output fills front to back; halving the result again gives the next level,
 * until a 1 x 1 grid, which halves to its own size.
 */
#include "sample_grid.h"

HeightGrid halvedByMean(const HeightGrid& grid) {
  HeightGrid half;
  half.columns = (grid.columns + 1) / 2;
  half.rows = (grid.rows + 1) / 2;
  half.samples.resize(static_cast<size_t>(half.columns) * static_cast<size_t>(half.rows));
  float* out = half.samples.data();
  for (int row = 0; row < half.rows; ++row) {
    const int top = 2 * row;
    // On an odd last row bottom equals top, which below means there is no second row: with 3 rows,
    // row 1 has top = bottom = 2, and no cell past the grid is read or counted twice.
    const int bottom = top + 1 < grid.rows ? top + 1 : top;
    for (int column = 0; column < half.columns; ++column) {
      const int left = 2 * column;
      const int right = left + 1 < grid.columns ? left + 1 : left;
      double sum = 0;
      int count = 0;
      auto take = [&](int c, int r) {
        const float h = grid.at(c, r);
        if (h == kNoHeight) return;
        sum += h;
        ++count;
      };
      take(left, top);
      if (right != left) take(right, top);
      if (bottom != top) {
        take(left, bottom);
        if (right != left) take(right, bottom);
      }
      *out++ = count == 0 ? kNoHeight : static_cast<float>(sum / count);
    }
  }
  return half;
}

SourceGrid halvedByNorthWest(const SourceGrid& grid) {
  SourceGrid half;
  half.columns = (grid.columns + 1) / 2;
  half.rows = (grid.rows + 1) / 2;
  half.samples.reserve(static_cast<size_t>(half.columns) * static_cast<size_t>(half.rows));
  for (int row = 0; row < half.rows; ++row)
    for (int column = 0; column < half.columns; ++column)
      half.samples.push_back(grid.at(2 * column, 2 * row));
  return half;
}
