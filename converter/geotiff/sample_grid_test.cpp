/*
 * Checks the halving on single 2 x 2 blocks, where the rounding shows, and on grids with odd
 * sides, where fewer than four samples make a mean.
 */
#include "sample_grid.h"

#include <gtest/gtest.h>

namespace {

SampleGrid grid(int columns, int rows, std::vector<int16_t> samples) {
  return SampleGrid{columns, rows, std::move(samples)};
}

TEST(HalvedByAverage, RoundsHalvesAwayFromZero) {
  struct Case {
    std::vector<int16_t> square;  // 2 x 2
    int16_t mean;
  };
  // Each positive case has a negative partner, since rounding by plain truncation or by adding a
  // half would treat the two signs differently. The cases at the ends of the 16-bit range show
  // that the sum is taken in a wider type and that the mean still fits: -131070 / 4 = -32767.5
  // becomes -32768.
  const Case cases[] = {
      {{1, 1, 2, 2}, 2},       // 1.5
      {{-1, -1, -2, -2}, -2},  // -1.5
      {{1, 0, 0, 1}, 1},       // 0.5
      {{-1, 0, 0, -1}, -1},    // -0.5
      {{0, 0, 0, 1}, 0},       // 0.25
      {{0, 0, 0, -1}, 0},      // -0.25
      {{1, 2, 2, 2}, 2},       // 1.75
      {{-1, -2, -2, -2}, -2},  // -1.75
      {{32767, 32767, 32767, 32767}, 32767},
      {{-32768, -32768, -32768, -32768}, -32768},
      {{32767, 32767, 32767, 32766}, 32767},       // 32766.75
      {{-32768, -32768, -32767, -32767}, -32768},  // -32767.5
      {{-32768, 32767, -32768, 32767}, -1},        // -0.5
  };
  for (const Case& c : cases) {
    const SampleGrid half = halvedByAverage(grid(2, 2, c.square));
    // Asserted, not just expected, because the sample read below exists only if the size is right.
    ASSERT_EQ(half.columns, 1);
    ASSERT_EQ(half.rows, 1);
    EXPECT_EQ(half.samples[0], c.mean)
        << c.square[0] << " " << c.square[1] << " " << c.square[2] << " " << c.square[3];
  }
}

// Each remainder shape appears: 2 x 1, 1 x 2 and 1 x 1 blocks.
TEST(HalvedByAverage, OddEdgesAverageWhatIsThere) {
  // 3 x 3: the last column and row have one sample across or down.
  const SampleGrid half = halvedByAverage(grid(3, 3,
                                               {1, 2, 5,   //
                                                4, 4, -3,  //
                                                -7, 0, 9}));
  ASSERT_EQ(half.columns, 2);
  ASSERT_EQ(half.rows, 2);
  EXPECT_EQ(half.samples, (std::vector<int16_t>{
                              3,   // (1 + 2 + 4 + 4) / 4 = 2.75
                              1,   // (5 - 3) / 2
                              -4,  // (-7 + 0) / 2 = -3.5
                              9,   // alone
                          }));
  // One row, one column, one sample.
  EXPECT_EQ(halvedByAverage(grid(5, 1, {1, 2, -3, -2, 7})).samples,
            (std::vector<int16_t>{2, -3, 7}));
  // A single column pairs its samples downwards: (1 + 2) / 2 = 1.5 becomes 2, and (3 + 3) / 2 is
  // 3.
  EXPECT_EQ(halvedByAverage(grid(1, 4, {1, 2, 3, 3})).samples, (std::vector<int16_t>{2, 3}));
  const SampleGrid one = halvedByAverage(grid(1, 1, {-5}));
  EXPECT_EQ(one.columns, 1);
  EXPECT_EQ(one.rows, 1);
  EXPECT_EQ(one.samples, (std::vector<int16_t>{-5}));
}

}  // namespace
