/*
 * Halves a grid each way by averaging blocks of up to four samples in whole-number arithmetic. A 1
 * x 1 grid stays 1 x 1, so a caller that repeats the step must decide itself when to stop.
 */
#include "sample_grid.h"

namespace {

// sum / count to the nearest integer, halves away from zero; count is 1, 2 or 4.
int roundedMean(int sum, int count) {
  // Division drops the fraction towards zero, so a negative sum is negated first: -6 over 4 gives
  // -((12 + 4) / 8) = -2.
  return sum >= 0 ? (2 * sum + count) / (2 * count) : -((-2 * sum + count) / (2 * count));
}

}  // namespace

SampleGrid halvedByAverage(const SampleGrid& grid) {
  SampleGrid half;
  half.columns = (grid.columns + 1) / 2;
  half.rows = (grid.rows + 1) / 2;
  half.samples.resize(static_cast<size_t>(half.columns) * static_cast<size_t>(half.rows));
  int16_t* out = half.samples.data();
  for (int row = 0; row < half.rows; ++row) {
    const int top = 2 * row;
    // On an odd last row bottom equals top, which marks the second row as absent, so its samples
    // are not counted twice.
    const int bottom = top + 1 < grid.rows ? top + 1 : top;
    const int rowsTaken = bottom == top ? 1 : 2;
    for (int column = 0; column < half.columns; ++column) {
      const int left = 2 * column;
      const int right = left + 1 < grid.columns ? left + 1 : left;
      int sum = grid.at(left, top);
      if (right != left) sum += grid.at(right, top);
      if (bottom != top) {
        sum += grid.at(left, bottom);
        if (right != left) sum += grid.at(right, bottom);
      }
      *out++ = static_cast<int16_t>(roundedMean(sum, rowsTaken * (right == left ? 1 : 2)));
    }
  }
  return half;
}
