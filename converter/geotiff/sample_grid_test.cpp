/*
 * Checks both halving functions against small grids worked out by hand. Single 2 x 2 blocks try
 * the mean's rule for missing heights and its rounding, compared bit for bit; larger and odd-sized
 * grids then try the order of the output and the edges. Inputs go through a helper that builds the
 * grid, and results are copied into ordinary vectors for comparison.
 */
#include "sample_grid.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr float N = kNoHeight;

// The samples run row after row and must number columns x rows; nothing here checks that.
HeightGrid heights(int columns, int rows, const std::vector<float>& samples) {
  return HeightGrid{columns, rows, LargeVector<float>(samples.begin(), samples.end())};
}

// Gives both sides of EXPECT_EQ the same type, whatever LargeVector is.
template <typename T>
std::vector<T> plain(const LargeVector<T>& samples) {
  return std::vector<T>(samples.begin(), samples.end());
}

// Bits tell 0 from -0, which == takes as equal, and a mean off by its last bit still fails.
uint32_t bitsOf(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

TEST(HalvedByMean, TheMeanOfTheCellsWithAHeight) {
  struct Case {
    std::vector<float> square;  // 2 x 2
    float mean;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, 2.5f},
      {{1, N, N, N}, 1},     // one height alone
      {{N, N, N, N}, N},     // none
      {{10, N, 20, N}, 15},  // two of four: not (10 + 20) / 4
      // Heights that GSI never gives; the mean falls on the no-data value
      // as it would on any other.
      {{-9998, N, N, -10000}, -9999},
      {{0.1f, 0.2f, 0.3f, 0.4f}, 0.25f},
      // In double: summed in Float32 these four give 1749.7626.
      {{2552.77f, 143.62f, 2038.72f, 2263.94f},
       static_cast<float>(
           (double{2552.77f} + double{143.62f} + double{2038.72f} + double{2263.94f}) / 4)},
      {{3776.24f, 3776.25f, 3776.26f, N},
       static_cast<float>((double{3776.24f} + double{3776.25f} + double{3776.26f}) / 3)},
  };
  for (const Case& c : cases) {
    const HeightGrid half = halvedByMean(heights(2, 2, c.square));
    // A wrong size ends the test here, before samples[0] is read.
    ASSERT_EQ(half.columns, 1);
    ASSERT_EQ(half.rows, 1);
    EXPECT_EQ(bitsOf(half.samples[0]), bitsOf(c.mean))
        << c.square[0] << " " << c.square[1] << " " << c.square[2] << " " << c.square[3];
  }
}

TEST(HalvedByMean, OddEdgesAverageWhatIsThere) {
  // 3 x 3: the last column and row have one sample across or down.
  const HeightGrid half = halvedByMean(heights(3, 3,
                                               {1, 2, 5,  //
                                                4, 4, N,  //
                                                -7, 0, 9}));
  ASSERT_EQ(half.columns, 2);
  ASSERT_EQ(half.rows, 2);
  EXPECT_EQ(plain(half.samples), (std::vector<float>{
                                     2.75f,  // (1 + 2 + 4 + 4) / 4
                                     5,      // 5 alone has a height
                                     -3.5f,  // (-7 + 0) / 2
                                     9,      // alone
                                 }));
  // One row: the pairs are (1, 2), (-3, N) and the lone 7, with no second row to add.
  EXPECT_EQ(plain(halvedByMean(heights(5, 1, {1, 2, -3, N, 7})).samples),
            (std::vector<float>{1.5f, -3, 7}));
  // One column: the pairs run downwards, and the second, N and N, stays without a height.
  EXPECT_EQ(plain(halvedByMean(heights(1, 4, {1, 2, N, N})).samples),
            (std::vector<float>{1.5f, N}));
  const HeightGrid one = halvedByMean(heights(1, 1, {N}));
  EXPECT_EQ(one.columns, 1);
  EXPECT_EQ(one.rows, 1);
  EXPECT_EQ(plain(one.samples), (std::vector<float>{N}));
}

TEST(HalvedByNorthWest, TakesTheNorthWestCellOfEach2x2) {
  // The cells taken are those at even columns and rows, 0 and 2: 1 and 10 from the first row, 50
  // and 5 from the last.
  const SourceGrid g{3,
                     3,
                     {1, 5, 10,     //
                      254, 255, 0,  //
                      50, 0, 5}};
  const SourceGrid half = halvedByNorthWest(g);
  ASSERT_EQ(half.columns, 2);
  ASSERT_EQ(half.rows, 2);
  EXPECT_EQ(plain(half.samples), (std::vector<uint8_t>{1, 10, 50, 5}));
}

}  // namespace
