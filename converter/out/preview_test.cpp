#include "preview.h"
#include "tile_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// A tile whose north-west corner is (north, west), of lines x cells cells.
SourceSection tile(double north, double west, int lines, int cells, double spacingY,
                   double spacingX) {
  SourceSection s;
  s.lat = north;
  s.lon = west;
  s.numOfLines = lines;
  s.numOfCellsPerLine = cells;
  s.cellYdimensionDeg = spacingY;
  s.cellXdimensionDeg = spacingX;
  return s;
}

DestinationBounds bounds(double north, double south, double west, double east) {
  DestinationBounds b;
  b.north = north, b.south = south, b.west = west, b.east = east;
  return b;
}

// Samples as a tile file holds them, from rows of metres.
std::vector<unsigned char> tileBytes(const std::vector<std::vector<int>>& rows) {
  std::vector<unsigned char> bytes;
  for (const auto& row : rows)
    for (int m : row) {
      const auto v = static_cast<uint16_t>(static_cast<int16_t>(m));
      bytes.push_back(static_cast<unsigned char>(v & 0xff));
      bytes.push_back(static_cast<unsigned char>(v >> 8));
    }
  return bytes;
}

std::vector<unsigned char> draw(const PreviewGeometry& g,
                                const std::vector<SourceSection>& sections,
                                const std::vector<std::vector<unsigned char>>& samples) {
  PreviewCanvas canvas(g);
  for (size_t i : layingOrder(sections)) canvas.lay(sections[i], samples[i].data());
  canvas.shade();
  return std::vector<unsigned char>(canvas.pixels(), canvas.pixels() + 3 * g.width * g.height);
}

struct Pixel {
  unsigned char rgb[3];
  bool is(const unsigned char colour[3]) const { return std::memcmp(rgb, colour, 3) == 0; }
};

Pixel at(const std::vector<unsigned char>& pixels, const PreviewGeometry& g, int x, int y) {
  Pixel p;
  std::memcpy(p.rgb, &pixels[3 * (static_cast<size_t>(y) * g.width + x)], 3);
  return p;
}

bool isFlat(const Pixel& p) {
  return p.is(kSeaLevelColour) || p.is(kBelowSeaLevelColour) || p.is(kNoTileColour);
}

TEST(PreviewGeometry, SizeAndAspectFromTheBounds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const DestinationBounds none;  // as before any source widened it
  // Two tiles of 1 x 1 degree side by side on the equator.
  const std::vector<SourceSection> equator = {tile(1, 0, 10, 10, 0.1, 0.1),
                                              tile(1, 1, 10, 10, 0.1, 0.1)};
  struct Case {
    const char* what;
    std::vector<SourceSection> sections;
    DestinationBounds destination;
    double north, south, west, east;
    int width, height;
  };
  const Case cases[] = {
      {"on the equator, the destination around the tiles", equator, bounds(1, 0, 0, 2), 1, 0, 0, 2,
       2048, 1024},
      // At 60 degrees a degree of longitude is half as long as one of latitude.
      {"at 60 degrees north",
       {tile(60.05, 139.95, 100, 100, 0.001, 0.001)},
       bounds(60.05, 59.95, 139.95, 140.05),
       60.05,
       59.95,
       139.95,
       140.05,
       1024,
       2048},
      {"a wider destination cuts nothing", equator, bounds(5, -5, -5, 5), 1, 0, 0, 2, 2048, 1024},
      {"-range inside the tiles", equator, bounds(0.75, 0.25, 0.5, 1.5), 0.75, 0.25, 0.5, 1.5, 2048,
       1024},
      {"a destination beside the tiles: itself", equator, bounds(11, 10, 0, 1), 11, 10, 0, 1,
       static_cast<int>(std::lround(2048 * std::cos(10.5 * M_PI / 180))), 2048},
      {"an inverted destination cuts nothing", equator, none, 1, 0, 0, 2, 2048, 1024},
      {"a destination that is not a number cuts nothing", equator, bounds(nan, 0, 0, 2), 1, 0, 0, 2,
       2048, 1024},
      {"a destination without tiles", {}, bounds(1, 0, 0, 2), 1, 0, 0, 2, 2048, 1024},
      {"a thin destination keeps one row", equator, bounds(0.5, 0.4999999, 0, 2), 0.5, 0.4999999, 0,
       2, 2048, 1},
      {"no tile and no destination: one pixel", {}, none, 1, 0, 0, 1, 1, 1},
      {"tiles that cover nothing count for nothing",
       {tile(1, 0, 0, 10, 0.1, 0.1), tile(1, 0, 10, 10, 0, 0.1), tile(nan, 0, 10, 10, 0.1, 0.1)},
       none,
       1,
       0,
       0,
       1,
       1,
       1},
  };
  for (const Case& c : cases) {
    const PreviewGeometry g = previewGeometryFor(c.sections, c.destination);
    EXPECT_DOUBLE_EQ(g.area.north, c.north) << c.what;
    EXPECT_DOUBLE_EQ(g.area.south, c.south) << c.what;
    EXPECT_DOUBLE_EQ(g.area.west, c.west) << c.what;
    EXPECT_DOUBLE_EQ(g.area.east, c.east) << c.what;
    EXPECT_EQ(g.width, c.width) << c.what;
    EXPECT_EQ(g.height, c.height) << c.what;
  }
}

TEST(PreviewCanvas, ColourClassesAtTheirSamples) {
  // One tile of 2 x 2 samples over the western half of a 16 x 8 picture.
  const PreviewGeometry g{{1, 0, 0, 2}, 16, 8};
  const auto pixels = draw(g, {tile(1, 0, 2, 2, 0.5, 0.5)}, {tileBytes({{300, 0}, {-5, 2000}})});
  const Pixel land = at(pixels, g, 2, 2), sea = at(pixels, g, 5, 2), below = at(pixels, g, 2, 5),
              summit = at(pixels, g, 5, 5);
  EXPECT_FALSE(isFlat(land));
  EXPECT_TRUE(sea.is(kSeaLevelColour));
  EXPECT_TRUE(below.is(kBelowSeaLevelColour));
  EXPECT_FALSE(isFlat(summit));
  EXPECT_GT(land.rgb[1], land.rgb[2]);  // green
  EXPECT_TRUE(at(pixels, g, 12, 4).is(kNoTileColour));
  // The tile's edge (here its east column, over the 0 m sample) is darker.
  const Pixel edge = at(pixels, g, 7, 2);
  for (int c = 0; c < 3; ++c) EXPECT_LT(edge.rgb[c], sea.rgb[c]);
  EXPECT_TRUE(at(pixels, g, 8, 2).is(kNoTileColour));
}

TEST(PreviewCanvas, EveryEdgeOfATileIsOutlinedAndNothingInside) {
  // A 0 m tile over pixels 2 to 7 of a 10 x 10 picture, either way: its
  // first and last row and column are darkened pale blue, the rest is not.
  const PreviewGeometry g{{1, 0, 0, 1}, 10, 10};
  const auto pixels =
      draw(g, {tile(0.8, 0.2, 3, 3, 0.2, 0.2)}, {tileBytes({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}})});
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const Pixel p = at(pixels, g, x, y);
      const bool inTile = x >= 2 && x <= 7 && y >= 2 && y <= 7;
      const bool edge = inTile && (x == 2 || x == 7 || y == 2 || y == 7);
      if (!inTile) {
        EXPECT_TRUE(p.is(kNoTileColour)) << x << ", " << y;
      } else if (edge) {
        for (int c = 0; c < 3; ++c) EXPECT_LT(p.rgb[c], kSeaLevelColour[c]) << x << ", " << y;
      } else {
        EXPECT_TRUE(p.is(kSeaLevelColour)) << x << ", " << y;
      }
    }
}

TEST(PreviewCanvas, TheFinestTileShowsWhateverItsPlace) {
  const PreviewGeometry g{{1, 0, 0, 1}, 20, 20};
  const SourceSection coarse = tile(1, 0, 2, 2, 0.5, 0.5);    // all 0 m
  const SourceSection fine = tile(0.5, 0.5, 5, 5, 0.1, 0.1);  // the south-east quarter, -3 m
  const auto zero = tileBytes({{0, 0}, {0, 0}});
  const auto low = tileBytes(std::vector<std::vector<int>>(5, std::vector<int>(5, -3)));
  for (bool fineFirst : {true, false}) {
    const auto pixels =
        fineFirst ? draw(g, {fine, coarse}, {low, zero}) : draw(g, {coarse, fine}, {zero, low});
    EXPECT_TRUE(at(pixels, g, 15, 15).is(kBelowSeaLevelColour)) << fineFirst;
    EXPECT_TRUE(at(pixels, g, 5, 5).is(kSeaLevelColour)) << fineFirst;
    EXPECT_TRUE(at(pixels, g, 15, 5).is(kSeaLevelColour)) << fineFirst;
  }
}

TEST(PreviewCanvas, ATileCoversFromItsNorthWestCornerToItsSouthAndEastEdgesExclusive) {
  // Pixel centres at 0.5, 1.5, 2.5 ... degrees; the tiles meet on the centres
  // of column 1 and row 1.
  const PreviewGeometry g{{4, 0, 0, 4}, 4, 4};
  const SourceSection west = tile(4, 0, 8, 3, 0.5, 0.5);    // lon 0 to 1.5
  const SourceSection east = tile(4, 1.5, 8, 5, 0.5, 0.5);  // lon 1.5 to 4
  const SourceSection north = tile(4, 0, 5, 8, 0.5, 0.5);   // lat 4 to 1.5, on top (later)
  const auto flat = [](int m, int lines, int cells) {
    return tileBytes(std::vector<std::vector<int>>(lines, std::vector<int>(cells, m)));
  };
  const auto pixels =
      draw(g, {west, east, north}, {flat(-1, 8, 3), flat(0, 8, 5), flat(100, 5, 8)});
  // Row 2 (centre 1.5) is the north tile's south edge, so the others show.
  EXPECT_TRUE(at(pixels, g, 0, 3).is(kBelowSeaLevelColour) ||
              !isFlat(at(pixels, g, 0, 3)));  // the west tile (its edge darkens it)
  const Pixel westEdge = at(pixels, g, 0, 2), eastStart = at(pixels, g, 1, 2);
  EXPECT_LT(westEdge.rgb[1], kBelowSeaLevelColour[1]);  // darkened teal: the west tile
  EXPECT_EQ(westEdge.rgb[0], 0);
  EXPECT_GT(eastStart.rgb[2], eastStart.rgb[1]);  // darkened pale blue: the east tile
  EXPECT_GT(at(pixels, g, 1, 1).rgb[1], at(pixels, g, 1, 1).rgb[2]);  // the north tile's land
}

TEST(PreviewCanvas, SlopesFacingTheNorthWestAreLighter) {
  // Pixels of about 110 m, rising 20 m from one to the next.
  const PreviewGeometry g{{0.04, 0, 0, 0.04}, 40, 40};
  std::vector<std::vector<int>> risingSouthEast(40, std::vector<int>(40)),
      risingNorthWest = risingSouthEast;
  for (int r = 0; r < 40; ++r)
    for (int c = 0; c < 40; ++c) {
      risingSouthEast[r][c] = 500 + 20 * (r + c);
      risingNorthWest[r][c] = 500 + 20 * (78 - r - c);
    }
  const SourceSection s = tile(0.04, 0, 40, 40, 0.001, 0.001);
  const Pixel lit = at(draw(g, {s}, {tileBytes(risingSouthEast)}), g, 20, 20);
  const Pixel dark = at(draw(g, {s}, {tileBytes(risingNorthWest)}), g, 20, 20);
  for (int c = 0; c < 3; ++c) EXPECT_GT(lit.rgb[c], dark.rgb[c] + 20);
}

TEST(PreviewCanvas, ShowsOnlyTilesThatCoverAPixelCentre) {
  const PreviewGeometry g{{1, 0, 0, 1}, 10, 10};
  PreviewCanvas canvas(g);
  EXPECT_TRUE(canvas.shows(tile(1, 0, 1, 1, 0.06, 0.06)));    // the centre (0.05, 0.95)
  EXPECT_FALSE(canvas.shows(tile(1, 0, 1, 1, 0.05, 0.05)));   // its edges exclusive
  EXPECT_FALSE(canvas.shows(tile(3, 2, 10, 10, 0.1, 0.1)));   // outside
  EXPECT_FALSE(canvas.shows(tile(1, 0, 10, 10, -0.1, 0.1)));  // no area
}

}  // namespace
