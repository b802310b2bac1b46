/*
 * Runs layOutTile over several grids and steps and copies each result out before looking at it.
 * One test checks the number and place of the samples, for steps that do and do not divide the
 * sides; the other pins the exact bytes, negative heights included.
 */
#include "tile_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<unsigned char> bytesOf(TileBytes tile) {
  const auto* bytes = static_cast<const unsigned char*>(tile.data);
  return std::vector<unsigned char>(bytes, bytes + tile.size);
}

int16_t sampleAt(const std::vector<unsigned char>& bytes, size_t index) {
  // The bytes widen to int before the shift: 0x00 and 0x80 give 32768, which the cast turns into
  // -32768.
  return static_cast<int16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
}

TEST(LayOutTile, RowsAndColumnsEveryStep) {
  // A .mem grid, and a GSI grid wider than it is high whose steps leave rows
  // and columns over.
  struct Case {
    int columns, rows, step, perRow, tileRows;
  };
  const Case cases[] = {
      {200, 200, 1, 200, 200}, {200, 200, 2, 100, 100}, {200, 200, 5, 40, 40},
      {200, 200, 3, 66, 66},   {200, 200, 200, 1, 1},   {7, 5, 1, 7, 5},
      {7, 5, 2, 3, 2},         {7, 5, 3, 2, 1},         {7, 5, 5, 1, 1},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> grid;
    // A 200 x 200 grid runs from -20000 to 19999, within int16_t and without repeats, so a sample
    // from a wrong place shows.
    for (int i = 0; i < c.columns * c.rows; ++i) grid.push_back(static_cast<int16_t>(i - 20000));
    std::vector<unsigned char> buffer;
    const std::vector<unsigned char> bytes =
        bytesOf(layOutTile(grid.data(), c.columns, c.rows, c.step, &buffer));
    // Stops here on a wrong size, as sampleAt does not check its index.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(2 * c.perRow * c.tileRows))
        << c.columns << " " << c.step;
    for (int i = 0; i < c.tileRows; ++i)
      for (int j = 0; j < c.perRow; ++j)
        ASSERT_EQ(sampleAt(bytes, static_cast<size_t>(i * c.perRow + j)),
                  grid[static_cast<size_t>(i * c.step * c.columns + j * c.step)])
            << c.columns << " " << c.step << " " << i << " " << j;
  }
}

TEST(LayOutTile, LittleEndianSignedWithAndWithoutThinning) {
  // As 4 columns by 2 rows, step 2 keeps columns 0 and 2 of row 0: 300 (0x012C) and 0.
  const int16_t grid[] = {300, -1, 0, 2, -32768, 32767, 7, 8};
  for (int step : {1, 2}) {
    std::vector<unsigned char> buffer;
    const std::vector<unsigned char> bytes = bytesOf(layOutTile(grid, 4, 2, step, &buffer));
    const std::vector<unsigned char> expected =
        step == 1 ? std::vector<unsigned char>{0x2C, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x00,
                                               0x00, 0x80, 0xFF, 0x7F, 0x07, 0x00, 0x08, 0x00}
                  : std::vector<unsigned char>{0x2C, 0x01, 0x00, 0x00};
    EXPECT_EQ(bytes, expected) << step;
  }
}

}  // namespace
