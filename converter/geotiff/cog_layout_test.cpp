/*
 * Checks the layout's levels and block order, then the header bytes by parsing them back with the
 * test reader and comparing tags, values and offsets. No blocks are compressed: the sizes are made
 * up, since the header depends on nothing else of them. Expected offsets are counted from the
 * layout's header size, so the tests also tie the size foretold by the layout to the bytes really
 * written.
 */
#include "cog_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <utility>

#include "tiff_test_reader.h"

namespace {

// Reduces each level to columns and rows, so that a whole pyramid compares in one line and a
// failure prints it.
std::vector<std::pair<int, int>> levelSizes(const CogLayout& layout) {
  std::vector<std::pair<int, int>> sizes;
  for (const CogLevel& level : layout.levels) sizes.emplace_back(level.columns, level.rows);
  return sizes;
}

// Covers both sides of the limit, grids one sample thick, and sizes that turn odd on the way down.
TEST(CogLayout, OverviewsHalveUntilTheLongerSideIsAtMost256) {
  using Sizes = std::vector<std::pair<int, int>>;
  EXPECT_EQ(levelSizes(cogLayoutFor(200, 200, heightFormat())), (Sizes{{200, 200}}));
  EXPECT_EQ(levelSizes(cogLayoutFor(256, 256, heightFormat())), (Sizes{{256, 256}}));
  // One sample over the limit is enough for an overview; the short side stays at 1.
  EXPECT_EQ(levelSizes(cogLayoutFor(257, 1, heightFormat())), (Sizes{{257, 1}, {129, 1}}));
  EXPECT_EQ(levelSizes(cogLayoutFor(1, 513, heightFormat())),
            (Sizes{{1, 513}, {1, 257}, {1, 129}}));
  // Odd sides round up: 1125 to 563, 375 to 188. At 282 the longer side is still over 256, hence
  // the fourth level.
  EXPECT_EQ(levelSizes(cogLayoutFor(1125, 750, heightFormat())),
            (Sizes{{1125, 750}, {563, 375}, {282, 188}, {141, 94}}));
  EXPECT_EQ(levelSizes(cogLayoutFor(11250, 7500, heightFormat())), (Sizes{{11250, 7500},
                                                                          {5625, 3750},
                                                                          {2813, 1875},
                                                                          {1407, 938},
                                                                          {704, 469},
                                                                          {352, 235},
                                                                          {176, 118}}));
}

TEST(CogLayout, BlocksRunFromTheSmallestOverviewToTheFullResolution) {
  // 3 x 2 blocks, then 300 x 150 in 2 x 1, then 150 x 75 in one.
  const CogLayout layout = cogLayoutFor(600, 300, heightFormat());
  ASSERT_EQ(layout.levels.size(), 3u);
  EXPECT_EQ(layout.levels[0].blocksAcross, 3);
  EXPECT_EQ(layout.levels[0].blocksDown, 2);
  std::vector<std::tuple<size_t, int, int>> order;
  // The block's position in its level is compared together with the level, so both the order of
  // levels and the row-by-row order within one are pinned down.
  for (const CogBlock& b : layout.blocks) order.emplace_back(b.level, b.across, b.down);
  EXPECT_EQ(order, (std::vector<std::tuple<size_t, int, int>>{{2, 0, 0},
                                                              {1, 0, 0},
                                                              {1, 1, 0},  //
                                                              {0, 0, 0},
                                                              {0, 1, 0},
                                                              {0, 2, 0},
                                                              {0, 0, 1},
                                                              {0, 1, 1},
                                                              {0, 2, 1}}));
}

TEST(CogHeader, DirectoriesComeFirstWithTheirTagsAndTheBlocksFollow) {
  const CogLayout layout =
      cogLayoutFor(500, 300, heightFormat());  // 2 x 2 blocks, then 250 x 150 in one
  // The four numbers all differ, so that north and west, or width and height, put in each other's
  // place would show.
  const GeoReference where{35.75, 139.625, 0.0125 / 1.5, 0.0125 / 1.5 * 0.75};
  std::vector<uint32_t> sizes;
  // Sizes 100 to 104, a different one per block, so that a size or offset filed under the wrong
  // block is noticed.
  for (size_t k = 0; k < layout.blocks.size(); ++k) sizes.push_back(static_cast<uint32_t>(100 + k));
  const std::vector<uint8_t> header = cogHeaderBytes(layout, where, sizes);
  // Fails when the size computed for a directory and the bytes written for it drift apart, as
  // after a change to one of the two.
  ASSERT_EQ(header.size(), layout.headerSize);

  const std::vector<TiffDirectory> dirs = readTiffDirectories(header);
  ASSERT_EQ(dirs.size(), 2u);
  EXPECT_EQ(dirs[0].offset, 8u);  // right after the TIFF header, no ghost area
  EXPECT_LT(dirs[0].offset, dirs[1].offset);
  for (const TiffDirectory& d : dirs)
    EXPECT_TRUE(std::is_sorted(d.tagOrder.begin(), d.tagOrder.end()));

  const TiffDirectory& full = dirs[0];
  // Sixteen tags, among them the three of the georeference. The overview below has fourteen: it
  // lacks those three and gains 254, which marks a reduced image.
  EXPECT_EQ(full.tagOrder, (std::vector<uint16_t>{256, 257, 258, 259, 262, 277, 317, 322, 323, 324,
                                                  325, 339, 33550, 33922, 34735, 42113}));
  EXPECT_EQ(full[256], std::vector<double>{500});
  EXPECT_EQ(full[257], std::vector<double>{300});
  EXPECT_EQ(full[258], std::vector<double>{32});
  EXPECT_EQ(full[259], std::vector<double>{8});
  EXPECT_EQ(full[262], std::vector<double>{1});
  EXPECT_EQ(full[277], std::vector<double>{1});
  EXPECT_EQ(full[317], std::vector<double>{3});
  EXPECT_EQ(full[322], std::vector<double>{256});
  EXPECT_EQ(full[323], std::vector<double>{256});
  EXPECT_EQ(full[339], std::vector<double>{3});
  EXPECT_EQ(full.text(42113), "-9999");
  EXPECT_EQ(full[42113].size(), 6u);  // the NUL counts
  EXPECT_EQ(full[33550], (std::vector<double>{where.cellWidth, where.cellHeight, 0}));
  // Raster point 0, 0, 0 and then the model's x before its y, so the longitude precedes the
  // latitude.
  EXPECT_EQ(full[33922], (std::vector<double>{0, 0, 0, 139.625, 35.75, 0}));
  EXPECT_EQ(full[34735],
            (std::vector<double>{1, 1, 0, 3, 1024, 0, 1, 2, 1025, 0, 1, 1, 2048, 0, 1, 4326}));

  const TiffDirectory& overview = dirs[1];
  EXPECT_EQ(overview.tagOrder, (std::vector<uint16_t>{254, 256, 257, 258, 259, 262, 277, 317, 322,
                                                      323, 324, 325, 339, 42113}));
  EXPECT_EQ(overview[254], std::vector<double>{1});
  EXPECT_EQ(overview[256], std::vector<double>{250});
  EXPECT_EQ(overview[257], std::vector<double>{150});
  EXPECT_EQ(overview.text(42113), "-9999");

  // The overview's block first, then the full resolution's four, row by row,
  // one after another from the end of the header.
  const double h = layout.headerSize;
  EXPECT_EQ(overview[324], std::vector<double>{h});
  EXPECT_EQ(overview[325], std::vector<double>{100});
  const double f = h + 100;
  // Each offset adds the sizes of the blocks before it: 101, then 101 + 102 = 203, then 203 + 103
  // = 306.
  EXPECT_EQ(full[324], (std::vector<double>{f, f + 101, f + 203, f + 306}));
  EXPECT_EQ(full[325], (std::vector<double>{101, 102, 103, 104}));
}

TEST(CogHeader, SourceCodesAreBytesWithoutAPredictor) {
  const CogLayout layout = cogLayoutFor(300, 200, sourceFormat());
  // Three blocks: two across for 300 x 200 and one for its 150 x 100 overview.
  const std::vector<uint32_t> sizes(layout.blocks.size(), 7);
  const std::vector<uint8_t> header = cogHeaderBytes(layout, GeoReference{}, sizes);
  ASSERT_EQ(header.size(), layout.headerSize);
  const std::vector<TiffDirectory> dirs = readTiffDirectories(header);
  ASSERT_EQ(dirs.size(), 2u);
  for (const TiffDirectory& d : dirs) {
    EXPECT_EQ(d[258], std::vector<double>{8});
    EXPECT_EQ(d[317], std::vector<double>{1});
    EXPECT_EQ(d[339], std::vector<double>{1});
    EXPECT_EQ(d.text(42113), "0");  // two bytes, held in the entry itself
  }
  // Every byte of the header is the directories' and their values': the
  // blocks start right after it.
  EXPECT_EQ(dirs[1][324], std::vector<double>{static_cast<double>(layout.headerSize)});
}

// With a single block the offset and the size are one 4-byte value each, which fits the entry; no
// array follows the directory for them.
TEST(CogHeader, OneBlockKeepsItsOffsetInTheEntry) {
  const CogLayout layout = cogLayoutFor(200, 200, heightFormat());
  const std::vector<uint8_t> header = cogHeaderBytes(layout, GeoReference{}, {1234});
  const std::vector<TiffDirectory> dirs = readTiffDirectories(header);
  ASSERT_EQ(dirs.size(), 1u);
  EXPECT_EQ(dirs[0][324], std::vector<double>{static_cast<double>(layout.headerSize)});
  EXPECT_EQ(dirs[0][325], std::vector<double>{1234});
}

// Just the sizes are huge; no data of that length is ever made.
TEST(CogHeader, NothingPast4GiB) {
  const CogLayout layout = cogLayoutFor(600, 300, heightFormat());
  std::vector<uint32_t> sizes(layout.blocks.size(), 0);
  // With the other blocks at 0 bytes, the file ends at exactly UINT32_MAX, the largest end that is
  // still accepted.
  sizes.back() = UINT32_MAX - layout.headerSize;
  EXPECT_FALSE(cogHeaderBytes(layout, GeoReference{}, sizes).empty());
  // One byte more brings the end to 2^32, which a 32-bit sum would wrap to 0 and let through.
  sizes.front() = 1;
  EXPECT_TRUE(cogHeaderBytes(layout, GeoReference{}, sizes).empty());
}

}  // namespace
