#include "dem_tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dem_tile_testing.h"

namespace {

// A tile from a picture of its cells: a number is a height, "." no value,
// "~" inland water without value, "s" the sea without value.
DemTile tileOf(const std::vector<std::vector<std::string>>& rows) {
  DemTile tile;
  const int columns = static_cast<int>(rows[0].size());
  tile.reset(columns, static_cast<int>(rows.size()));
  std::vector<int16_t> heights;
  std::vector<uint8_t> kinds;
  for (const auto& row : rows) {
    for (const std::string& cell : row) {
      const uint8_t kind = cell == "."   ? kCellNoValue
                           : cell == "~" ? kCellInlandNoValue
                           : cell == "s" ? kCellSeaNoValue
                                         : kCellValue;
      heights.push_back(kind == kCellValue ? static_cast<int16_t>(std::stoi(cell)) : 0);
      kinds.push_back(kind);
    }
  }
  tile.place(0, 0, columns, 0, static_cast<int>(heights.size()), heights.data(), kinds.data());
  return tile;
}

LargeVector<int16_t> filled(const std::vector<std::vector<std::string>>& rows) {
  DemTile tile = tileOf(rows);
  tile.fillInlandWater();
  return tile.heights();
}

TEST(FillInlandWater, FirstNeighbourNorthWestEastSouth) {
  EXPECT_EQ(filled({{".", "1", "."}, {"2", "~", "3"}, {".", "4", "."}})[4], 1);
  EXPECT_EQ(filled({{".", ".", "."}, {"2", "~", "3"}, {".", "4", "."}})[4], 2);
  EXPECT_EQ(filled({{".", ".", "."}, {".", "~", "3"}, {".", "4", "."}})[4], 3);
  EXPECT_EQ(filled({{".", ".", "."}, {".", "~", "."}, {".", "4", "."}})[4], 4);
  EXPECT_EQ(filled({{".", ".", "."}, {".", "~", "."}, {".", ".", "."}})[4], 0);
  // 0 m is a value like any other.
  EXPECT_EQ(filled({{".", "0", "."}, {"2", "~", "3"}, {".", "4", "."}})[4], 0);
}

TEST(FillInlandWater, LayerByLayerFromTheStartOfEachRound) {
  // Round 1 fills the shore cells only, from the values there before it;
  // round 2 the middle one, from its western neighbour filled in round 1.
  EXPECT_EQ(filled({{"10", "~", "~", "~", "50"}}), (LargeVector<int16_t>{10, 10, 10, 50, 50}));
  // A 0 m sea cell without value neither is filled nor feeds the lake.
  EXPECT_EQ(filled({{".", "~", "~"}, {"~", "~", "7"}}), (LargeVector<int16_t>{0, 7, 7, 7, 7, 7}));
  EXPECT_EQ(filled({{"s", "~", "~"}, {"~", "~", "7"}}), (LargeVector<int16_t>{0, 7, 7, 7, 7, 7}));
  EXPECT_EQ(filled({{"s", "~"}})[1], 0);
  EXPECT_EQ(filled({{"5", "~", "."}, {"~", "~", "~"}, {".", "~", "9"}}),
            (LargeVector<int16_t>{5, 5, 0, 5, 5, 9, 0, 9, 9}));
  // A row's east end has no eastern neighbour: the next row's west cell is
  // no neighbour of it, nor is the row's west end of the row above.
  EXPECT_EQ(filled({{".", "~"}, {"5", "."}}), (LargeVector<int16_t>{0, 0, 5, 0}));
  EXPECT_EQ(filled({{".", "7"}, {"~", "."}}), (LargeVector<int16_t>{0, 7, 0, 0}));
  // Unreached water stays 0; the fill runs over the whole tile.
  EXPECT_EQ(filled({{"~", ".", "~", "~"}}), (LargeVector<int16_t>{0, 0, 0, 0}));
}

TEST(FillInlandWater, TakesEveryRoundOfAWideLake) {
  const int side = 300;
  std::vector<std::vector<std::string>> rows(side, std::vector<std::string>(side, "~"));
  rows[side - 1][side - 1] = "42";
  const LargeVector<int16_t> heights = filled(rows);
  EXPECT_EQ(std::count(heights.begin(), heights.end(), 42), side * side);
}

TEST(DemTilePlace, MembersAtTheirPlacesFromTheirStart) {
  DemTile tile;
  tile.reset(4, 4);
  const int16_t heights[] = {1, 0, 3, 4};  // a cell without value comes as 0
  const uint8_t kinds[] = {kCellValue, kCellNoValue, kCellValue, kCellValue};
  tile.place(2, 2, 2, 0, 4, heights, kinds);  // the south-east 2 x 2
  tile.place(0, 0, 2, 1, 2, heights, kinds);  // the north-west one from its second cell
  EXPECT_EQ(tile.heights(), (LargeVector<int16_t>{0, 1, 0, 0,  //
                                                  0, 0, 0, 0,  //
                                                  0, 0, 1, 0,  //
                                                  0, 0, 3, 4}));
  EXPECT_FALSE(hasValue(tile, 0));
  EXPECT_TRUE(hasValue(tile, 1));
  EXPECT_FALSE(hasValue(tile, 4));   // the member's second cell, without value
  EXPECT_FALSE(hasValue(tile, 11));  // and so is this place
  EXPECT_TRUE(hasValue(tile, 15));
}

// A grid as large as the tile is taken whole instead: it must come out as
// placed, whatever the memory held before, with and without a late start.
// A grid whose every cell has a value may go without kinds either way.
TEST(DemTileTake, AsPlacedFromAnyStart) {
  const int columns = 9, rows = 10, cells = columns * rows;  // more than a word of bits
  for (bool allValues : {false, true}) {
    for (int first : {0, 1, 37, 64}) {
      for (int count : {0, 3, cells - first}) {
        LargeVector<int16_t> heights(cells, 99), copy;  // 99: what the reads left
        std::vector<uint8_t> kinds(cells, kCellValue);
        for (int i = 0; i < count; ++i) {
          if (!allValues)
            kinds[i] = i % 11 == 4 ? kCellNoValue : i % 7 == 2 ? kCellInlandNoValue : kCellValue;
          heights[i] = kinds[i] == kCellValue ? static_cast<int16_t>(i - 30) : 0;
        }
        // What the tile must hold: the grid's cells from `first` on, every
        // other cell 0 and without value.
        LargeVector<int16_t> expected(cells, 0);
        std::vector<bool> expectedValue(cells, false);
        for (int i = 0; i < count; ++i) {
          expected[first + i] = heights[i];
          expectedValue[first + i] = kinds[i] == kCellValue;
        }
        DemTile placed, placedWithoutKinds, taken;
        placed.reset(columns, rows);
        placed.place(0, 0, columns, first, count, heights.data(), kinds.data());
        taken.reset(3, 3);
        taken.fillInlandWater();
        copy = heights;
        taken.take(columns, rows, first, count, &copy, allValues ? nullptr : kinds.data());
        std::vector<DemTile*> tiles = {&placed, &taken};
        if (allValues) {
          placedWithoutKinds.reset(columns, rows);
          placedWithoutKinds.place(0, 0, columns, first, count, heights.data(), nullptr);
          tiles.push_back(&placedWithoutKinds);
        }
        for (DemTile* tile : tiles) {
          EXPECT_EQ(tile->heights(), expected) << first << " " << count;
          for (int cell = 0; cell < cells; ++cell)
            EXPECT_EQ(hasValue(*tile, cell), expectedValue[cell]) << first << " " << count;
        }
        placed.fillInlandWater();
        taken.fillInlandWater();
        EXPECT_EQ(taken.heights(), placed.heights()) << first << " " << count;
      }
    }
  }
}

}  // namespace

namespace {

TEST(DemTile, TellsTheSeaAndFilledWaterApartFromOtherCells) {
  // Per cell after the fill: v a value of its own, s the sea, f inland water
  // filled from its shore, - no value (データなし, or water no shore reaches).
  struct Case {
    std::vector<std::vector<std::string>> picture;
    std::string kinds;
  };
  const Case cases[] = {
      {{{"s", "~", "4", "."}}, "sfv-"},
      {{{"~", "s", "~", "~"}}, "-s--"},
      {{{"7", "~"}, {"s", "~"}}, "vfsf"},
      {{{"."}, {"~"}, {"0"}}, "-fv"},
  };
  for (const Case& c : cases) {
    DemTile tile = tileOf(c.picture);
    tile.fillInlandWater();
    std::string kinds;
    for (int cell = 0; cell < tile.columns() * tile.rows(); ++cell) {
      EXPECT_FALSE(tile.isSea(cell) && tile.isFilledWater(cell));
      kinds += tile.isSea(cell)           ? 's'
               : tile.isFilledWater(cell) ? 'f'
               : tile.hasValue(cell)      ? 'v'
                                          : '-';
    }
    EXPECT_EQ(kinds, c.kinds) << c.kinds;
  }
}

TEST(DemTile, APlacedPieceReplacesWhatTheCellsWereBefore) {
  DemTile tile;
  tile.reset(2, 1);
  const int16_t heights[2] = {0, 0};
  const uint8_t sea[2] = {kCellSeaNoValue, kCellSeaNoValue};
  const uint8_t land[2] = {kCellValue, kCellNoValue};
  tile.place(0, 0, 2, 0, 2, heights, sea);
  EXPECT_TRUE(tile.isSea(0) && tile.isSea(1));
  tile.place(0, 0, 2, 0, 2, heights, land);
  EXPECT_FALSE(tile.isSea(0) || tile.isSea(1));
  EXPECT_TRUE(tile.hasValue(0) && !tile.isFilledWater(0));
}

}  // namespace
