#include "dem_tile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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

// A random tile of `columns` x `rows`: lakes of inland water without value
// (blobs of many sizes, some touching the edges, some with no shore at all),
// cells without value and sea between heights.
struct RandomTile {
  LargeVector<int16_t> heights;
  std::vector<uint8_t> kinds;
};

RandomTile randomTileWithLakes(int columns, int rows, unsigned seed) {
  std::mt19937 random(seed);
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  RandomTile t;
  t.heights.resize(cells);
  t.kinds.assign(cells, kCellValue);
  for (size_t i = 0; i < cells; ++i) {
    t.heights[i] = static_cast<int16_t>(random() % 4000) - 100;
    const unsigned roll = random() % 100;
    if (roll < 3) t.kinds[i] = kCellNoValue;
    if (roll == 3) t.kinds[i] = kCellSeaNoValue;
  }
  const int lakes = 1 + static_cast<int>(cells / 2000);
  for (int lake = 0; lake < lakes; ++lake) {
    const int largest = std::min(120, std::min(columns, rows) / 4);
    const int radius = 1 + static_cast<int>(random() % (lake % 10 == 0 ? largest : 12));
    const int cr = static_cast<int>(random() % rows), cc = static_cast<int>(random() % columns);
    for (int r = std::max(0, cr - radius); r < std::min(rows, cr + radius); ++r)
      for (int c = std::max(0, cc - radius); c < std::min(columns, cc + radius); ++c)
        if ((r - cr) * (r - cr) + (c - cc) * (c - cc) < radius * radius)
          t.kinds[static_cast<size_t>(r) * columns + c] = kCellInlandNoValue;
  }
  for (size_t i = 0; i < cells; ++i)
    if (t.kinds[i] != kCellValue) t.heights[i] = 0;
  return t;
}

// The fill as it reads: round after round over the whole tile, each looking
// only at the values the round began with.
LargeVector<int16_t> filledRoundByRound(int columns, int rows, const RandomTile& t) {
  LargeVector<int16_t> h = t.heights;
  std::vector<bool> value(t.kinds.size()), waiting(t.kinds.size());
  for (size_t i = 0; i < t.kinds.size(); ++i) {
    value[i] = t.kinds[i] == kCellValue;
    waiting[i] = t.kinds[i] == kCellInlandNoValue;
  }
  for (bool changed = true; changed;) {
    changed = false;
    std::vector<bool> before = value;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const int cell = r * columns + c;
        if (!waiting[cell]) continue;
        const int from = r > 0 && before[cell - columns]          ? cell - columns
                         : c > 0 && before[cell - 1]              ? cell - 1
                         : c + 1 < columns && before[cell + 1]    ? cell + 1
                         : r + 1 < rows && before[cell + columns] ? cell + columns
                                                                  : -1;
        if (from < 0) continue;
        h[cell] = h[from];
        waiting[cell] = false;
        value[cell] = changed = true;
      }
    }
  }
  return h;
}

TEST(FillInlandWater, TheSameTileOnAnyNumberOfThreads) {
  // Large enough that the rounds are cut into parts: tiles of 0.8 and 2
  // million cells, a small one the round-by-round reading checks too.
  struct Shape {
    int columns, rows;
  };
  const Shape shapes[] = {{37, 29}, {1125, 750}, {1000, 2001}};
  unsigned seed = 1;
  for (const Shape& shape : shapes) {
    const RandomTile t = randomTileWithLakes(shape.columns, shape.rows, seed++);
    const int cells = shape.columns * shape.rows;
    LargeVector<int16_t> one;
    std::vector<bool> oneValue;
    for (int threads : {1, 3, 8}) {
      SCOPED_TRACE(std::to_string(shape.columns) + " x " + std::to_string(shape.rows) + ", " +
                   std::to_string(threads) + " threads");
      DemTile tile;
      tile.useThreads(threads);
      LargeVector<int16_t> heights = t.heights;
      tile.take(shape.columns, shape.rows, 0, cells, &heights, t.kinds.data());
      tile.fillInlandWater();
      std::vector<bool> value(static_cast<size_t>(cells));
      for (int i = 0; i < cells; ++i) value[static_cast<size_t>(i)] = hasValue(tile, i);
      if (threads == 1) {
        one = tile.heights();
        oneValue = value;
        if (cells < 10000) {
          EXPECT_EQ(one, filledRoundByRound(shape.columns, shape.rows, t));
        }
        EXPECT_NE(std::count(one.begin(), one.end(), int16_t{0}), cells);
      } else {
        EXPECT_TRUE(tile.heights() == one);
        EXPECT_TRUE(value == oneValue);
      }
    }
  }
}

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

// Exact heights go where the whole metres go: placed, taken from any start,
// and filled from the very neighbour the whole metres come from, on one
// thread and on several. Each cell's exact height names its cell (i + 0.5)
// and its whole metres are i % 20000, which no two cells a few rows or
// columns apart share: a filled cell's exact height must name a cell with a
// value before the fill whose whole metres the cell took.
TEST(DemTileExact, PlacedTakenAndFilledFromTheSameNeighbour) {
  constexpr int kColumns = 700, kRows = 800, kCells = kColumns * kRows;
  std::mt19937 random(5);
  std::vector<int16_t> heights(kCells);
  std::vector<float> exact(kCells);
  std::vector<uint8_t> kinds(kCells);
  for (int i = 0; i < kCells; ++i) {
    const unsigned roll = random() % 20;
    kinds[i] = roll < 12   ? kCellInlandNoValue
               : roll < 13 ? kCellSeaNoValue
               : roll < 14 ? kCellNoValue
                           : kCellValue;
    heights[i] = kinds[i] == kCellValue ? static_cast<int16_t>(i % 20000) : 0;
    exact[i] = static_cast<float>(i) + 0.5f;
  }
  for (int threads : {1, 8}) {
    for (int first : {0, 3 * kColumns + 5}) {
      const int count = kCells - first;
      DemTile placed, taken;
      placed.useThreads(threads);
      taken.useThreads(threads);
      placed.reset(kColumns, kRows, true);
      placed.place(0, 0, kColumns, first, count, heights.data(), kinds.data(), exact.data());
      LargeVector<int16_t> takenHeights(heights.begin(), heights.begin() + count);
      takenHeights.resize(kCells);
      LargeVector<float> takenExact(exact.begin(), exact.begin() + count);
      takenExact.resize(kCells);
      taken.take(kColumns, kRows, first, count, &takenHeights, kinds.data(), &takenExact);
      for (DemTile* tile : {&placed, &taken}) {
        const std::string what = (tile == &placed ? "placed" : "taken") + std::string(" from ") +
                                 std::to_string(first) + " on " + std::to_string(threads);
        tile->fillInlandWater();
        ASSERT_EQ(tile->exactHeights().size(), size_t{kCells}) << what;
        int filledCells = 0;
        for (int cell = 0; cell < kCells; ++cell) {
          if (!tile->hasValue(cell)) continue;
          const float e = tile->exactHeights()[static_cast<size_t>(cell)];
          const int named = static_cast<int>(e) + first;
          ASSERT_EQ(e, static_cast<float>(named - first) + 0.5f) << what << ", cell " << cell;
          ASSERT_EQ(kinds[static_cast<size_t>(named - first)], kCellValue)
              << what << ", cell " << cell;
          ASSERT_EQ(tile->heights()[static_cast<size_t>(cell)],
                    heights[static_cast<size_t>(named - first)])
              << what << ", cell " << cell;
          if (tile->isFilledWater(cell)) {
            ++filledCells;
          } else {
            ASSERT_EQ(named, cell) << what;
          }
        }
        EXPECT_GT(filledCells, kCells / 2) << what;
      }
    }
  }
  // A tile without exact heights carries none.
  DemTile plain;
  plain.reset(2, 1);
  EXPECT_TRUE(plain.exactHeights().empty());
}

}  // namespace
