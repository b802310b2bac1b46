/*
 * Shrinks a mosaic to a grid of block means, then colours each pixel by its height and by the
 * slope towards its neighbours. The grid is completed before drawing starts, because shading reads
 * the pixels on all sides, also those further down. NaN marks a block with a gap and is tested
 * before any colour is chosen.
 */
#include "relief.h"

#include <algorithm>
#include <cmath>

namespace {

// The stops have to stand in ascending order of metres, as tintOf takes the first one that is not
// below the height.
struct Tint {
  double metres;
  double r, g, b;
};

// Colours between the stops are blended linearly.
const Tint kTints[] = {
    {1, 96, 152, 84},      {300, 172, 192, 108},  {1000, 170, 130, 78},
    {2500, 150, 140, 132}, {3776, 252, 252, 252},
};
const uint8_t kNoDataColour[] = {230, 0, 230};
const uint8_t kSeaLevelColour[] = {160, 196, 232};
const double kBelowSeaLevel[] = {70, 160, 160};

void tintOf(double metres, double out[3]) {
  if (metres < 0) {
    std::copy(kBelowSeaLevel, kBelowSeaLevel + 3, out);
    return;
  }
  const Tint* prev = &kTints[0];
  for (const Tint& t : kTints) {
    if (metres <= t.metres) {
      // At the first stop `prev` is that same stop; the test avoids a division by zero and gives
      // heights up to 1 m its plain colour.
      double f = t.metres > prev->metres ? (metres - prev->metres) / (t.metres - prev->metres) : 0;
      f = std::clamp(f, 0.0, 1.0);
      out[0] = prev->r + (t.r - prev->r) * f;
      out[1] = prev->g + (t.g - prev->g) * f;
      out[2] = prev->b + (t.b - prev->b) * f;
      return;
    }
    prev = &t;
  }
  // Above the last stop its colour is kept.
  out[0] = prev->r, out[1] = prev->g, out[2] = prev->b;
}

}  // namespace

RgbImage shadedRelief(const tmf::Mosaic& m, int maxSide) {
  const int longer = std::max(m.columns, m.rows);
  // Rounded up so that the limit holds: 5000 cells at maxSide 1200 give factor 5 and 1000 pixels.
  const int factor = std::max(1, (longer + maxSide - 1) / std::max(1, maxSide));
  RgbImage image;
  // Rounded up too, so that cells left over at the east and south edges get a pixel; the loops
  // below cut such blocks short.
  image.width = (m.columns + factor - 1) / factor;
  image.height = (m.rows + factor - 1) / factor;

  // Block means, NaN where a block holds no data.
  std::vector<double> grid(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      double sum = 0;
      int count = 0;
      bool gap = false;
      for (int i = y * factor; i < std::min(m.rows, (y + 1) * factor); ++i)
        for (int j = x * factor; j < std::min(m.columns, (x + 1) * factor); ++j) {
          const int16_t s = m.at(i, j);
          gap = gap || s == tmf::kNoData;
          sum += s;
          ++count;
        }
      // The sum of a block with a gap includes the no-data value and is therefore dropped.
      grid[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)] =
          gap ? std::nan("") : sum / count;
    }
  }

  const double pi = 3.14159265358979323846;
  const double middleLatitude = (m.north + m.south) / 2 * pi / 180;
  // A degree of longitude shrinks with the cosine of the latitude; one middle latitude serves the
  // whole image.
  const double cellWidthM = m.cellWidthDeg * factor * 111320.0 * std::cos(middleLatitude);
  const double cellHeightM = m.cellHeightDeg * factor * 110574.0;
  const double exaggeration = 2.0;
  // Towards the light: north-west, 45 degrees above the horizon.
  const double light[3] = {-0.5, 0.5, std::sqrt(0.5)};

  // Beyond the border the edge pixel repeats, and a gap takes the fallback. Passing the pixel's
  // own height makes gaps look level instead of like cliffs.
  auto at = [&](int x, int y, double fallback) {
    x = std::clamp(x, 0, image.width - 1);
    y = std::clamp(y, 0, image.height - 1);
    double v =
        grid[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
    return std::isnan(v) ? fallback : v;
  };
  image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
  uint8_t* out = image.pixels.data();
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x, out += 3) {
      const double z = at(x, y, 0);
      // Has to precede the sea test: for a gap z is the fallback 0, which would be painted as sea
      // level.
      if (std::isnan(grid[static_cast<size_t>(y) * static_cast<size_t>(image.width) +
                          static_cast<size_t>(x)])) {
        std::copy(kNoDataColour, kNoDataColour + 3, out);
        continue;
      }
      if (z == 0) {
        std::copy(kSeaLevelColour, kSeaLevelColour + 3, out);
        continue;
      }
      // Horn's weights; y grows southwards in the grid.
      const double dzdx = ((at(x + 1, y - 1, z) + 2 * at(x + 1, y, z) + at(x + 1, y + 1, z)) -
                           (at(x - 1, y - 1, z) + 2 * at(x - 1, y, z) + at(x - 1, y + 1, z))) /
                          (8 * cellWidthM) * exaggeration;
      // Positive when the ground rises northwards, as row y - 1 lies north of y.
      const double dzdy = ((at(x - 1, y - 1, z) + 2 * at(x, y - 1, z) + at(x + 1, y - 1, z)) -
                           (at(x - 1, y + 1, z) + 2 * at(x, y + 1, z) + at(x + 1, y + 1, z))) /
                          (8 * cellHeightM) * exaggeration;
      const double length = std::sqrt(dzdx * dzdx + dzdy * dzdy + 1);
      // Level ground gets 0.707, hence about 0.9 of its tint; slopes turned away from the light
      // stop at 0 and keep 0.3.
      const double shade = std::max(0.0, (-dzdx * light[0] - dzdy * light[1] + light[2]) / length);
      double tint[3];
      tintOf(z, tint);
      for (int c = 0; c < 3; ++c)
        out[c] = static_cast<uint8_t>(std::clamp(tint[c] * (0.3 + 0.85 * shade), 0.0, 255.0));
    }
  }
  return image;
}
