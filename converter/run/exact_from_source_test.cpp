#include "exact_from_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

template <typename T>
std::vector<T> plain(const LargeVector<T>& samples) {
  return std::vector<T>(samples.begin(), samples.end());
}

TEST(ExactFromTile, ThinnedAsTheTileWithTheSeaAtZeroAndNoDataWhereNoValue) {
  // 5 x 3 cells at step 2: columns 0 and 2 of row 0, as the RAW tile takes
  // 5 / 2 columns and 3 / 2 rows.
  DemTile tile;
  const int16_t heights[15] = {1,  2,  3,  4,  5,   //
                               6,  7,  8,  9,  10,  //
                               11, 12, 13, 14, 15};
  const uint8_t kinds[15] = {
      kCellValue, kCellValue, kCellNoValue,       kCellValue, kCellSeaNoValue,  //
      kCellValue, kCellValue, kCellInlandNoValue, kCellValue, kCellValue,       //
      kCellValue, kCellValue, kCellValue,         kCellValue, kCellValue};
  tile.reset(5, 3);
  tile.place(0, 0, 5, 0, 15, heights, kinds);
  tile.fillInlandWater();
  ExactTile exact;
  exactFromTile(&tile, 2, 5, &exact);
  EXPECT_EQ(exact.heights.columns, 2);
  EXPECT_EQ(exact.heights.rows, 1);
  EXPECT_EQ(plain(exact.heights.samples), (std::vector<float>{1, kNoHeight}));
  EXPECT_EQ(plain(exact.sources.samples), (std::vector<uint8_t>{5, kSourceNothing}));
  exactFromTile(&tile, 1, 10, &exact);
  EXPECT_EQ(plain(exact.heights.samples), (std::vector<float>{1, 2, kNoHeight, 4, 0,  //
                                                              6, 7, 7, 9, 10,         //
                                                              11, 12, 13, 14, 15}));
  // The lake cell took its western neighbour's height (the one to its north
  // has none).
  EXPECT_EQ(plain(exact.sources.samples), (std::vector<uint8_t>{10, 10, 0, 10, 254,   //
                                                                10, 10, 255, 10, 10,  //
                                                                10, 10, 10, 10, 10}));
}

// A tile that carries exact heights gives them, thinned, the filled lake
// cell its neighbour's; the sea stays 0 and cells without value no data
// whatever their exact heights hold.
TEST(ExactFromTile, TheTilesExactHeightsWhereItCarriesThem) {
  DemTile tile;
  const int16_t heights[6] = {145, 0, 3, -1, 0, 0};
  const float exactHeights[6] = {145.3f, 9.0f, 2.75f, -0.51f, 9.0f, 9.0f};
  const uint8_t kinds[6] = {kCellValue, kCellSeaNoValue,    kCellValue,  //
                            kCellValue, kCellInlandNoValue, kCellNoValue};
  tile.reset(3, 2, true);
  tile.place(0, 0, 3, 0, 6, heights, kinds, exactHeights);
  tile.fillInlandWater();
  ExactTile exact;
  exactFromTile(&tile, 2, 10, &exact);
  EXPECT_EQ(plain(exact.heights.samples), (std::vector<float>{145.3f}));
  // Unthinned, the tile's own memory becomes the exact form.
  const float* carried = tile.exactHeights().data();
  exactFromTile(&tile, 1, 10, &exact);
  EXPECT_EQ(plain(exact.heights.samples),
            (std::vector<float>{145.3f, 0, 2.75f, -0.51f, -0.51f, kNoHeight}));
  EXPECT_EQ(plain(exact.sources.samples), (std::vector<uint8_t>{10, 254, 10, 10, 255, 0}));
  EXPECT_EQ(exact.heights.samples.data(), carried);
  EXPECT_TRUE(tile.exactHeights().empty());
}

TEST(ExactFromMem, HeightsAsWrittenThinnedAndNoDataWhereTheGridHasNone) {
  auto grid = std::make_unique<ExactElevations>();
  for (int r = 0; r < kGridSize; ++r)
    for (int c = 0; c < kGridSize; ++c) grid->heights[r][c] = tenthsToExactMetres(r * 1000 + c);
  grid->heights[0][3] = tenthsToExactMetres(kNoData);
  ExactTile exact;
  exactFromMem(*grid, 3, &exact);
  ASSERT_EQ(exact.heights.columns, 66);
  ASSERT_EQ(exact.heights.rows, 66);
  EXPECT_EQ(exact.heights.at(0, 0), 0.0f);
  EXPECT_EQ(exact.heights.at(1, 0), kNoHeight);  // the grid's column 3
  EXPECT_EQ(exact.sources.at(1, 0), kSourceNothing);
  EXPECT_EQ(exact.heights.at(2, 1), tenthsToExactMetres(3006));
  EXPECT_EQ(exact.sources.at(2, 1), kSourceMem);
}

}  // namespace
