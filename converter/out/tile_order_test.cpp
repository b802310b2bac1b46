#include "tile_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

SourceSection tile(double spacingY, const std::string& file = "t.raw") {
  SourceSection s;
  s.numOfLines = 1;
  s.numOfCellsPerLine = 1;
  s.cellYdimensionDeg = spacingY;
  s.cellXdimensionDeg = spacingY;
  s.sourceFile = file;
  return s;
}

TEST(LayingOrder, CoarserFirstAndTheLaterOfEqualSpacingsOnTop) {
  // 50 m, 10 m, 10 m within 1 %, 50 m, 5 m.
  const std::vector<SourceSection> sections = {tile(0.0004), tile(0.0001), tile(0.0001009),
                                               tile(0.0004), tile(0.00005)};
  EXPECT_EQ(layingOrder(sections), (std::vector<size_t>{0, 3, 1, 2, 4}));
  // Just beyond 1 %: the finer one goes on top even though it came first.
  const std::vector<SourceSection> apart = {tile(0.0001), tile(0.0001011)};
  EXPECT_EQ(layingOrder(apart), (std::vector<size_t>{1, 0}));
}

TEST(OneSectionPerTileFile, TheFirstOfEachNameInTheOrderGiven) {
  // A .mem file named twice (a.raw), laid coarsest first.
  const std::vector<SourceSection> sections = {tile(0.0004, "a.raw"), tile(0.0001, "b.raw"),
                                               tile(0.0004, "a.raw"), tile(0.0004, "c.raw")};
  EXPECT_EQ(oneSectionPerTileFile(sections, {0, 1, 2, 3}), (std::vector<size_t>{0, 1, 3}));
  EXPECT_EQ(oneSectionPerTileFile(sections, layingOrder(sections)), (std::vector<size_t>{0, 3, 1}));
}

}  // namespace
