#include "best_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "dem_tile_testing.h"

namespace {

// One piece's say on one cell: its spacing in metres, its survey date and
// its tuple there: "v<metres>" a value, "sea", "nodata", "inland" (each
// without value) or "-" for no tuple at all.
struct Say {
  int spacing;
  std::string date;
  std::string tuple;
};

struct Settled {
  int16_t height;
  uint8_t kind;  // the cell's CellKind in the tile, before the fill
};

// Lays the pieces, listed in this order, into a one-cell merged grid best
// first, in the order a group's tile is laid.
Settled settle(const std::vector<Say>& says) {
  std::vector<PieceRank> ranks;
  for (size_t i = 0; i < says.size(); ++i) {
    PieceRank rank;
    rank.cellsPerMesh = (10 / says[i].spacing) * (10 / says[i].spacing);
    rank.surveyDate = says[i].date;
    rank.listed = static_cast<int>(i);
    ranks.push_back(rank);
  }
  MergedGrid grid;
  grid.reset(1, 1);
  for (size_t i : orderBestFirst(ranks)) {
    const std::string& t = says[i].tuple;
    const int16_t height = t[0] == 'v' ? static_cast<int16_t>(std::stoi(t.substr(1))) : 0;
    const uint8_t kind = t[0] == 'v'     ? kCellValue
                         : t == "sea"    ? kCellSeaNoValue
                         : t == "inland" ? kCellInlandNoValue
                                         : kCellNoValue;
    PiecePlace place;
    place.columnsPerMesh = place.rowsPerMesh = 1;
    grid.lay(place, 1, 1, 0, t == "-" ? 0 : 1, &height, &kind);
  }
  uint8_t state = grid.states()[0];
  if (state == kMergeOpen) state = kCellNoValue;
  return {grid.heights()[0], state};
}

TEST(CellRule, EachCellTakesTheBestDataThatSettlesIt) {
  struct Case {
    const char* what;
    std::vector<Say> says;  // in the order listed
    int16_t height;
    uint8_t kind;
  };
  const Case cases[] = {
      {"one value", {{10, "", "v100"}}, 100, kCellValue},
      {"finer first, wherever listed", {{10, "", "v100"}, {5, "", "v50"}}, 50, kCellValue},
      {"1 m before 5 m before 10 m",
       {{10, "", "v10"}, {5, "", "v5"}, {1, "", "v1"}},
       1,
       kCellValue},
      {"an absent member goes on", {{5, "", "-"}, {10, "", "v100"}}, 100, kCellValue},
      {"no data goes on", {{5, "", "nodata"}, {10, "", "v100"}}, 100, kCellValue},
      {"inland water goes on", {{5, "", "inland"}, {10, "", "v100"}}, 100, kCellValue},
      {"the finer sea ends the walk", {{10, "", "v100"}, {5, "", "sea"}}, 0, kCellSeaNoValue},
      {"a coarser sea does not", {{10, "", "sea"}, {5, "", "v7"}}, 7, kCellValue},
      {"a value before a sea", {{5, "", "v9"}, {10, "", "sea"}}, 9, kCellValue},
      {"a sea after no data", {{5, "", "nodata"}, {10, "", "sea"}}, 0, kCellSeaNoValue},
      {"the newer survey first", {{5, "2016-10-01", "v1"}, {5, "2020-03-31", "v2"}}, 2, kCellValue},
      {"a date compares as a date",
       {{5, "2019-12-31", "v1"}, {5, "2020-01-01", "v2"}},
       2,
       kCellValue},
      {"no date is the oldest", {{5, "", "v1"}, {5, "1990-01-01", "v2"}}, 2, kCellValue},
      {"spacing before date", {{10, "2024-01-01", "v1"}, {5, "2000-01-01", "v2"}}, 2, kCellValue},
      {"equal dates: the one listed first",
       {{5, "2016-10-01", "v1"}, {5, "2016-10-01", "v2"}},
       1,
       kCellValue},
      {"the newer one without value goes on",
       {{5, "2016-10-01", "v1"}, {5, "2020-01-01", "nodata"}},
       1,
       kCellValue},
      {"inland water first waits for the fill",
       {{5, "", "inland"}, {10, "", "nodata"}},
       0,
       kCellInlandNoValue},
      {"no data first and inland water after: 0 m, not filled",
       {{5, "", "nodata"}, {10, "", "inland"}},
       0,
       kCellNoValue},
      {"absent first, then inland water: filled",
       {{5, "", "-"}, {10, "", "inland"}},
       0,
       kCellInlandNoValue},
      {"no piece has a tuple", {{5, "", "-"}, {10, "", "-"}}, 0, kCellNoValue},
      {"negative heights are values", {{5, "", "v-3"}, {10, "", "v4"}}, -3, kCellValue},
  };
  for (const Case& c : cases) {
    Settled got = settle(c.says);
    EXPECT_EQ(got.height, c.height) << c.what;
    EXPECT_EQ(got.kind, c.kind) << c.what;
  }
}

TEST(CellRule, OrderOfPiecesIsTotal) {
  PieceRank a{4, "2016-10-01", 0}, b{4, "2016-10-01", 1};
  EXPECT_TRUE(comesBefore(a, b));
  EXPECT_FALSE(comesBefore(b, a));
  EXPECT_FALSE(comesBefore(a, a));
}

// Merged grids: 4 x 2 cells (5 m) of a made-up mesh whose 10 m grid is 2 x 1.
TEST(MergedGrid, CoarseCellsCoverTheFineCellsTheyHold) {
  MergedGrid grid;
  grid.reset(4, 2);
  // Fine piece: the western half (columns 0-1 of 4), its first tuple at its
  // second cell; its row 1 column 1 is sea.
  const int16_t fine[] = {11, 0, 13};
  const uint8_t fineKinds[] = {kCellValue, kCellNoValue, kCellSeaNoValue};
  grid.lay({4, 2, 0, 0}, 2, 2, 1, 3, fine, fineKinds);
  const int16_t coarse[] = {20, 30};
  grid.lay({2, 1, 0, 0}, 2, 1, 0, 2, coarse, nullptr);
  DemTile tile;
  grid.finish(&tile);
  ASSERT_EQ(tile.columns(), 4);
  EXPECT_EQ(tile.heights(), (LargeVector<int16_t>{20, 11, 30, 30, 20, 0, 30, 30}));
  EXPECT_TRUE(hasValue(tile, 0));
  EXPECT_FALSE(hasValue(tile, 5));
}

// A tertiary piece of 2 x 1 cells at (s, t) = (9, 0), the north-west corner
// of a mesh of ten by ten such pieces; the merged grid is that fine.
TEST(MergedGrid, TertiaryPiecesLieAtTheirPlace) {
  MergedGrid grid;
  grid.reset(20, 10);
  const int16_t heights[] = {5, 6};
  grid.lay({20, 10, 0, 0}, 2, 1, 0, 2, heights, nullptr);
  const int16_t east[] = {7, 8};
  grid.lay({20, 10, 9, 18}, 2, 1, 0, 2, east, nullptr);  // (s, t) = (0, 9)
  EXPECT_EQ(grid.heights()[0], 5);
  EXPECT_EQ(grid.heights()[1], 6);
  EXPECT_EQ(grid.heights()[9 * 20 + 18], 7);
  EXPECT_EQ(grid.heights()[9 * 20 + 19], 8);
  EXPECT_EQ(grid.states()[2], kMergeOpen);
}

// A lake of the fine piece whose coarse piece has no value there either
// takes its shore's height, the shore lying in the coarse piece.
TEST(MergedGrid, InlandWaterIsFilledOverTheWholeMergedGrid) {
  MergedGrid grid;
  grid.reset(4, 2);
  const int16_t fine[] = {0, 0, 0, 0};
  const uint8_t lake[] = {kCellInlandNoValue, kCellInlandNoValue, kCellInlandNoValue,
                          kCellInlandNoValue};
  grid.lay({4, 2, 0, 0}, 2, 2, 0, 4, fine, lake);
  const int16_t coarse[] = {0, 42};
  const uint8_t coarseKinds[] = {kCellInlandNoValue, kCellValue};
  grid.lay({2, 1, 0, 0}, 2, 1, 0, 2, coarse, coarseKinds);
  DemTile tile;
  grid.finish(&tile);
  EXPECT_EQ(tile.heights(), (LargeVector<int16_t>(8, 42)));
}

// Pieces of three spacings over one mesh, in random order of rank, their
// tuples of every kind with lakes among them, some starting late or ending
// early: the merged grid and its finished tile are the same on any number of
// threads.
// The same grid on any number of threads, and with the kinds of a piece
// whose every tuple has a value left out (the run of such a piece on the
// grid's own spacing is laid the short way), with sources kept or not.
TEST(MergedGrid, TheSameGridOnAnyNumberOfThreads) {
  struct Piece {
    PiecePlace place;
    int columns, rows, first, count;
    std::vector<int16_t> heights;
    std::vector<uint8_t> kinds;
    std::vector<float> exact;  // each height and a hundredth for each piece before
  };
  std::mt19937 random(11);
  std::vector<Piece> pieces;
  // A 10 m piece over the mesh, 5 m pieces over some of its tenths, and
  // 1 m pieces over a few, the finest first as the group orders them.
  auto add = [&](int perMesh, int across, int s, int t, bool full) {
    Piece p;
    p.columns = perMesh * 3 / across;
    p.rows = perMesh * 2 / across;
    p.place = {perMesh * 3, perMesh * 2, (across - 1 - s) * p.rows, t * p.columns};
    p.first = random() % 3 == 0 ? static_cast<int>(random() % 500) : 0;
    const int cells = p.columns * p.rows - p.first;
    p.count = random() % 3 == 0 ? cells - static_cast<int>(random() % 500) : cells;
    for (int i = 0; i < p.count; ++i) {
      const unsigned roll = full ? 0 : random() % 100;
      const uint8_t kind = roll < 80   ? kCellValue
                           : roll < 90 ? kCellInlandNoValue
                           : roll < 95 ? kCellSeaNoValue
                                       : kCellNoValue;
      p.kinds.push_back(kind);
      p.heights.push_back(kind == kCellValue ? static_cast<int16_t>(random() % 3000) : 0);
      p.exact.push_back(p.heights.back() + 0.01f * static_cast<float>(pieces.size() + 1));
    }
    pieces.push_back(std::move(p));
  };
  for (int i = 0; i < 3; ++i) add(1000, 10, static_cast<int>(random() % 10), i * 3, i == 1);
  for (int i = 0; i < 5; ++i) add(200, 10, static_cast<int>(random() % 10), i * 2, i == 2);
  add(100, 1, 0, 0, false);
  add(1000, 10, 9, 9, true);
  DemTile one;
  LargeVector<int16_t> oneHeights;
  std::vector<uint8_t> oneStates;
  for (int threads : {1, 4, 9}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    MergedGrid grid;
    grid.useThreads(threads);
    const bool sources = threads != 9;
    grid.keepSources(sources);
    grid.keepExact(threads != 4);
    grid.reset(3000, 2000);
    for (size_t i = 0; i < pieces.size(); ++i) {
      const Piece& p = pieces[i];
      const bool full = std::count(p.kinds.begin(), p.kinds.end(), uint8_t{kCellValue}) == p.count;
      const uint8_t* kinds = threads != 1 && full ? nullptr : p.kinds.data();
      grid.lay(p.place, p.columns, p.rows, p.first, p.count, p.heights.data(), kinds,
               static_cast<uint8_t>(i + 1), p.exact.data());
    }
    DemTile tile;
    const std::vector<uint8_t> states(grid.states().begin(), grid.states().end());
    const LargeVector<int16_t> heights = grid.heights();
    grid.finish(&tile);
    if (threads != 4) {
      // Each cell with a value of its own has the exact height of the
      // tuple it took; filled water its shore's.
      ASSERT_EQ(tile.exactHeights().size(), size_t{3000} * 2000);
      size_t wrong = 0, filled = 0;
      for (int i = 0; i < 3000 * 2000; ++i) {
        const size_t at = static_cast<size_t>(i);
        if (!tile.hasValue(i)) continue;
        if (tile.isFilledWater(i)) {
          filled += tile.exactHeights()[at] != 0;
          continue;
        }
        const int piece = sources ? tile.sources()[at] : 0;
        const float expected = sources ? tile.heights()[at] + 0.01f * static_cast<float>(piece) : 0;
        wrong += sources ? tile.exactHeights()[at] != expected
                         : std::abs(tile.exactHeights()[at] - tile.heights()[at]) >= 0.2f;
      }
      EXPECT_EQ(wrong, 0u);
      EXPECT_GT(filled, 1000u);
    } else {
      EXPECT_TRUE(tile.exactHeights().empty());
    }
    if (threads == 1) {
      one = tile;
      oneHeights = heights;
      oneStates = states;
      EXPECT_GT(std::count(states.begin(), states.end(), uint8_t{kMergeValue}), 1000000);
      EXPECT_GT(std::count(states.begin(), states.end(), uint8_t{kMergeOpenAfterInland}), 10000);
      continue;
    }
    EXPECT_TRUE(heights == oneHeights);
    EXPECT_TRUE(states == oneStates);
    EXPECT_TRUE(tile.heights() == one.heights());
    if (sources) {
      EXPECT_TRUE(tile.sources() == one.sources());
    }
    bool sameValues = true;
    for (int i = 0; i < 3000 * 2000; ++i) sameValues &= hasValue(tile, i) == hasValue(one, i);
    EXPECT_TRUE(sameValues);
  }
}

}  // namespace
