#include "preview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "words/numbers.h"

namespace {

bool isArea(const Edges& e) {
  return std::isfinite(e.north - e.south) && std::isfinite(e.east - e.west) && e.north > e.south &&
         e.east > e.west;
}

// A tile covers numOfLines x numOfCellsPerLine cells from its north-west
// corner; one whose counts or spacings are not positive covers nothing.
bool tileEdges(const SourceSection& s, Edges* edges) {
  if (s.numOfLines <= 0 || s.numOfCellsPerLine <= 0 || !(s.cellXdimensionDeg > 0) ||
      !(s.cellYdimensionDeg > 0))
    return false;
  *edges = {s.lat, s.lat - s.numOfLines * s.cellYdimensionDeg, s.lon,
            s.lon + s.numOfCellsPerLine * s.cellXdimensionDeg};
  return isArea(*edges);
}

// The cosine of the middle latitude, kept above 0 where a made-up area lies
// beyond the poles.
double eastWestScale(double north, double south) {
  const double c = std::cos((north + south) / 2 * kPi / 180);
  return c > 1e-6 ? c : 1e-6;
}

// Cell flags, the third byte of a cell.
constexpr unsigned char kCovered = 1;
constexpr unsigned char kOutline = 2;

// Height tints between which land is blended: green lowland, light green
// hills, brown mountains, grey rock, white summits.
struct Tint {
  int metres;
  float rgb[3];
};
constexpr Tint kTints[] = {
    {1, {88, 150, 80}},      {400, {166, 192, 112}},  {1200, {164, 124, 80}},
    {2400, {142, 122, 108}}, {3600, {250, 250, 250}},
};
constexpr int kTintedMetres = 4096;  // heights above this take the top colour

struct TintTable {
  float rgb[kTintedMetres][3];
  TintTable() {
    for (int m = 0; m < kTintedMetres; ++m) {
      const Tint* upper = std::find_if(std::begin(kTints), std::end(kTints),
                                       [m](const Tint& t) { return t.metres >= m; });
      if (upper == std::end(kTints)) --upper;
      const Tint* lower = upper == std::begin(kTints) ? upper : upper - 1;
      float f = upper == lower ? 1.0f
                               : static_cast<float>(m - lower->metres) /
                                     static_cast<float>(upper->metres - lower->metres);
      f = std::clamp(f, 0.0f, 1.0f);
      for (int c = 0; c < 3; ++c) rgb[m][c] = lower->rgb[c] + (upper->rgb[c] - lower->rgb[c]) * f;
    }
  }
};

// Relief is drawn steeper than it is, so that the hills of a 50 m grid read
// at a pixel of some 80 m.
constexpr float kExaggeration = 3.0f;
// A tile's edge keeps this share of its colour.
constexpr float kOutlineShare = 0.62f;

}  // namespace

PreviewGeometry previewGeometryFor(const std::vector<SourceSection>& sections,
                                   const DestinationBounds& destination) {
  bool anyTile = false;
  Edges box;
  for (const SourceSection& s : sections) {
    Edges e;
    if (!tileEdges(s, &e)) continue;
    if (!anyTile) {
      box = e;
      anyTile = true;
    }
    box = {std::max(box.north, e.north), std::min(box.south, e.south), std::min(box.west, e.west),
           std::max(box.east, e.east)};
  }
  const Edges& dest = destination;
  Edges area;
  if (isArea(dest)) {
    const Edges cut{std::min(box.north, dest.north), std::max(box.south, dest.south),
                    std::max(box.west, dest.west), std::min(box.east, dest.east)};
    area = anyTile && isArea(cut) ? cut : dest;
  } else if (anyTile && isArea(box)) {
    area = box;
  } else {
    return PreviewGeometry{{1, 0, 0, 1}, 1, 1};
  }
  PreviewGeometry g{area, 1, 1};
  const double across = (area.east - area.west) * eastWestScale(area.north, area.south);
  const double down = area.north - area.south;
  auto shorter = [](double ratio) {
    return static_cast<int>(std::clamp(std::lround(kPreviewLongerSide * ratio), 1L,
                                       static_cast<long>(kPreviewLongerSide)));
  };
  if (across >= down) {
    g.width = kPreviewLongerSide;
    g.height = shorter(down / across);
  } else {
    g.height = kPreviewLongerSide;
    g.width = shorter(across / down);
  }
  return g;
}

PreviewCanvas::PreviewCanvas(const PreviewGeometry& geometry, size_t roomBefore)
    : geometry_(geometry),
      roomBefore_(roomBefore),
      memory_(roomBefore +
                  static_cast<size_t>(geometry.width) * static_cast<size_t>(geometry.height) * 3,
              0),
      sampleColumn_(static_cast<size_t>(geometry.width)) {}

double PreviewCanvas::longitudeAt(int x) const {
  return geometry_.area.west +
         (x + 0.5) * ((geometry_.area.east - geometry_.area.west) / geometry_.width);
}

double PreviewCanvas::latitudeAt(int y) const {
  return geometry_.area.north -
         (y + 0.5) * ((geometry_.area.north - geometry_.area.south) / geometry_.height);
}

// The first pixel whose centre lies at or east of `west`, to the first at or
// east of `east`. The guess from the division may be a pixel off either way;
// the steps after it make the span agree with longitudeAt() exactly.
PreviewCanvas::Span PreviewCanvas::columnsOf(double west, double east) const {
  const int count = geometry_.width;
  const double step = (geometry_.area.east - geometry_.area.west) / count;
  auto firstFrom = [&](double lon) {
    double guess = std::ceil((lon - geometry_.area.west) / step - 0.5);
    int x = static_cast<int>(std::clamp(guess, 0.0, static_cast<double>(count)));
    while (x > 0 && longitudeAt(x - 1) >= lon) --x;
    while (x < count && longitudeAt(x) < lon) ++x;
    return x;
  };
  return {firstFrom(west), firstFrom(east)};
}

// Rows run southwards: a tile covers the centres above its south edge and at
// or below its north edge.
PreviewCanvas::Span PreviewCanvas::rowsOf(double north, double south) const {
  const int count = geometry_.height;
  const double step = (geometry_.area.north - geometry_.area.south) / count;
  auto firstAtOrBelow = [&](double lat) {
    double guess = std::ceil((geometry_.area.north - lat) / step - 0.5);
    int y = static_cast<int>(std::clamp(guess, 0.0, static_cast<double>(count)));
    while (y > 0 && latitudeAt(y - 1) <= lat) --y;
    while (y < count && latitudeAt(y) > lat) ++y;
    return y;
  };
  return {firstAtOrBelow(north), firstAtOrBelow(south)};
}

bool PreviewCanvas::shows(const SourceSection& section) const {
  Edges e;
  if (!tileEdges(section, &e)) return false;
  const Span columns = columnsOf(e.west, e.east), rows = rowsOf(e.north, e.south);
  return columns.first < columns.end && rows.first < rows.end;
}

void PreviewCanvas::lay(const SourceSection& section, const unsigned char* samples) {
  Edges e;
  if (!tileEdges(section, &e)) return;
  const Span columns = columnsOf(e.west, e.east), rows = rowsOf(e.north, e.south);
  if (columns.first >= columns.end || rows.first >= rows.end) return;
  // A centre inside the tile lies in a cell of it; the clamp only catches the
  // last bit of a division at the far edges.
  auto cellOf = [](double offset, double spacing, int cells) {
    return static_cast<int>(
        std::clamp(std::floor(offset / spacing), 0.0, static_cast<double>(cells - 1)));
  };
  for (int x = columns.first; x < columns.end; ++x)
    sampleColumn_[static_cast<size_t>(x)] =
        cellOf(longitudeAt(x) - e.west, section.cellXdimensionDeg, section.numOfCellsPerLine);
  for (int y = rows.first; y < rows.end; ++y) {
    const int row = cellOf(e.north - latitudeAt(y), section.cellYdimensionDeg, section.numOfLines);
    const unsigned char* line =
        samples + 2 * static_cast<size_t>(row) * static_cast<size_t>(section.numOfCellsPerLine);
    unsigned char* cell = cellAt(columns.first, y);
    const bool edgeRow = y == rows.first || y == rows.end - 1;
    for (int x = columns.first; x < columns.end; ++x, cell += 3) {
      const unsigned char* sample = line + 2 * sampleColumn_[static_cast<size_t>(x)];
      cell[0] = sample[0];
      cell[1] = sample[1];
      const bool edge = edgeRow || x == columns.first || x == columns.end - 1;
      cell[2] = static_cast<unsigned char>(kCovered | (edge ? kOutline : 0));
    }
  }
}

namespace {

// How much a pixel faces the light from the north-west, 45 degrees up, by
// Horn's slope over the 3 x 3 heights around it (the rows `above`, `here`,
// `below`, the pixel at index i): the cosine of the angle between the light
// and the ground's normal, about 0.7 on level ground and negative in shadow.
// `kx` and `ky` turn height differences into slopes.
inline float facing(const float* above, const float* here, const float* below, size_t i, float kx,
                    float ky) {
  const float east = ((above[i + 1] + 2 * here[i + 1] + below[i + 1]) -
                      (above[i - 1] + 2 * here[i - 1] + below[i - 1])) *
                     kx;
  const float north = ((above[i - 1] + 2 * above[i] + above[i + 1]) -
                       (below[i - 1] + 2 * below[i] + below[i + 1])) *
                      ky;
  // The unit vector towards the light is (-1/2, 1/2, 1/sqrt 2).
  return (0.5f * east - 0.5f * north + 0.70710678f) / std::sqrt(east * east + north * north + 1);
}

// From 0.3 in shadow to about 1.3, 1 on level ground.
inline float brightness(float facing) {
  return 0.3f + 0.99f * std::max(facing, 0.0f);
}

// What turns the height differences of facing() into slopes, from the
// metres a pixel spans (a degree of latitude is 110.6 km, one of longitude
// 111.3 km at the equator).
struct SlopeScale {
  float kx, ky;
};

SlopeScale slopeScaleOf(const PreviewGeometry& g) {
  const double across =
      (g.area.east - g.area.west) / g.width * 111320.0 * eastWestScale(g.area.north, g.area.south);
  const double down = (g.area.north - g.area.south) / g.height * 110574.0;
  return {static_cast<float>(kExaggeration / (8 * std::max(across, 1e-9))),
          static_cast<float>(kExaggeration / (8 * std::max(down, 1e-9)))};
}

// A cell's sample: signed 16 bits, low byte first.
inline int sampleOf(const unsigned char* cell) {
  return static_cast<int16_t>(cell[0] | cell[1] << 8);
}

// The heights of a row of `width` cells into heights[1] to heights[width],
// NaN where no tile covers a pixel, with one more at either end that repeats
// the edge, as beyond the picture.
void readHeights(const unsigned char* cells, size_t width, float* heights) {
  const float noTile = std::numeric_limits<float>::quiet_NaN();
  for (size_t x = 0; x < width; ++x, cells += 3)
    heights[x + 1] = cells[2] & kCovered ? static_cast<float>(sampleOf(cells)) : noTile;
  heights[0] = heights[1];
  heights[width + 1] = heights[width];
}

// The heights of the row above, the row being coloured and the row below.
// Each row's colours take the place of its cells, so the rows above and here
// are kept aside before it is coloured.
struct HeightRows {
  explicit HeightRows(size_t width)
      : rows{std::vector<float>(width + 2), std::vector<float>(width + 2),
             std::vector<float>(width + 2)} {}
  HeightRows(const HeightRows&) = delete;
  HeightRows& operator=(const HeightRows&) = delete;
  // The next row down: below becomes here, here above.
  void moveDown() {
    float* oldAbove = above;
    above = here;
    here = below;
    below = oldAbove;
  }
  // The three rows as they stand, for those that only read them.
  struct Window {
    const float *above, *here, *below;
  };
  Window window() const { return {above, here, below}; }

  std::vector<float> rows[3];
  float *above = rows[0].data(), *here = rows[1].data(), *below = rows[2].data();
};

// facing() of the pixel at index i for land of `metres` beside a gap: the
// neighbours without a tile count as level with it.
float facingBesideGap(HeightRows::Window heights, size_t i, int metres, SlopeScale scale) {
  const float* rows[3] = {heights.above, heights.here, heights.below};
  float patch[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const float v = rows[r][i - 1 + static_cast<size_t>(c)];
      patch[r][c] = std::isnan(v) ? static_cast<float>(metres) : v;
    }
  return facing(patch[0], patch[1], patch[2], 1, scale.kx, scale.ky);
}

// The colour of a covered pixel of `metres`: 0 m and below flat, land
// tinted by its height and lit by how it faces the light.
void reliefColour(int metres, float facingLight, const TintTable& tints, float rgb[3]) {
  if (metres == 0) {
    std::copy(kSeaLevelColour, kSeaLevelColour + 3, rgb);
  } else if (metres < 0) {
    std::copy(kBelowSeaLevelColour, kBelowSeaLevelColour + 3, rgb);
  } else {
    const float bright = brightness(facingLight);
    const float* tint = tints.rgb[std::min(metres, kTintedMetres - 1)];
    for (int k = 0; k < 3; ++k) rgb[k] = tint[k] * bright;
  }
}

// The colour into the cell's 3 bytes, darker on a tile's edge.
void putColour(const float rgb[3], bool outline, unsigned char* cell) {
  const float share = outline ? kOutlineShare : 1.0f;
  for (int k = 0; k < 3; ++k)
    cell[k] = static_cast<unsigned char>(std::min(rgb[k] * share + 0.5f, 255.0f));
}

// Turns the row of cells `heights.here` was read from into colours, each
// pixel lit as light[x] says (NaN beside a gap).
void colourRow(unsigned char* cells, HeightRows::Window heights, const float* light, size_t width,
               SlopeScale scale, const TintTable& tints) {
  for (size_t x = 0; x < width; ++x, cells += 3) {
    if (!(cells[2] & kCovered)) {
      std::memcpy(cells, kNoTileColour, 3);
      continue;
    }
    const int metres = sampleOf(cells);
    float lit = light[x];
    if (metres > 0 && std::isnan(lit)) lit = facingBesideGap(heights, x + 1, metres, scale);
    float rgb[3];
    reliefColour(metres, lit, tints, rgb);
    putColour(rgb, cells[2] & kOutline, cells);
  }
}

}  // namespace

void PreviewCanvas::shade() {
  static const TintTable tints;
  const SlopeScale scale = slopeScaleOf(geometry_);
  const size_t w = static_cast<size_t>(geometry_.width);
  HeightRows heights(w);
  std::vector<float> light(w);
  readHeights(cellAt(0, 0), w, heights.here);
  std::copy(heights.here, heights.here + w + 2, heights.above);
  for (int y = 0; y < geometry_.height; ++y) {
    if (y + 1 < geometry_.height)
      readHeights(cellAt(0, y + 1), w, heights.below);
    else
      std::copy(heights.here, heights.here + w + 2, heights.below);
    // One loop over the whole row, without a branch, that the compiler does
    // several pixels at a time; NaN marks the pixels beside a gap.
    for (size_t x = 0; x < w; ++x)
      light[x] = facing(heights.above, heights.here, heights.below, x + 1, scale.kx, scale.ky);
    colourRow(cellAt(0, y), heights.window(), light.data(), w, scale, tints);
    heights.moveDown();
  }
}
