#include "mosaic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Index range [first, last) of the cells along one axis whose centres may fall
// between two coordinates, widened by one each way; the exact test is made per
// cell.
void candidateRange(double from, double to, double spacing, int32_t count, int32_t* first,
                    int32_t* last) {
  double a = std::floor(from / spacing) - 1;
  double b = std::ceil(to / spacing) + 1;
  *first = static_cast<int32_t>(std::clamp(a, 0.0, static_cast<double>(count)));
  *last = static_cast<int32_t>(std::clamp(b, 0.0, static_cast<double>(count)));
}

}  // namespace

bool planMosaic(const ResampleJob& job, tmf::Mosaic* mosaic, std::string* error) {
  double width = job.sources.front().cellWidthDeg;
  double height = job.sources.front().cellHeightDeg;
  for (const TileSource& s : job.sources) {
    width = std::min(width, s.cellWidthDeg);
    height = std::min(height, s.cellHeightDeg);
  }
  // Rounded to the nearest whole: the tiles' spacings differ in the seventh
  // digit (the datum shift is not the same everywhere) and the bounds arrive
  // rounded to six decimals, so an exact count would add a sliver column.
  const double columns = std::round((job.east - job.west) / width);
  const double rows = std::round((job.north - job.south) / height);
  if (!(columns * rows <= static_cast<double>(tmf::kMaxCells))) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "the destination area (%.6f x %.6f degrees) needs %.0f x %.0f cells at the "
                  "finest source spacing; the limit is %llu cells",
                  job.east - job.west, job.north - job.south, columns, rows,
                  static_cast<unsigned long long>(tmf::kMaxCells));
    *error = text;
    return false;
  }
  mosaic->columns = std::max<int32_t>(1, static_cast<int32_t>(columns));
  mosaic->rows = std::max<int32_t>(1, static_cast<int32_t>(rows));
  mosaic->lod = job.lod;
  mosaic->north = job.north;
  mosaic->south = job.south;
  mosaic->west = job.west;
  mosaic->east = job.east;
  mosaic->cellWidthDeg = width;
  mosaic->cellHeightDeg = height;
  mosaic->samples.assign(static_cast<size_t>(mosaic->columns) * static_cast<size_t>(mosaic->rows),
                         tmf::kNoData);
  return true;
}

std::vector<int16_t> tileSamples(const std::vector<unsigned char>& bytes) {
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
  return samples;
}

void paintTile(const TileSource& tile, const std::vector<int16_t>& samples, tmf::Mosaic* m) {
  const double tileSouth = tile.lat - tile.rows * tile.cellHeightDeg;
  const double tileEast = tile.lon + tile.columns * tile.cellWidthDeg;
  int32_t iFirst, iLast, jFirst, jLast;
  candidateRange(m->north - tile.lat, m->north - tileSouth, m->cellHeightDeg, m->rows, &iFirst,
                 &iLast);
  candidateRange(tile.lon - m->west, tileEast - m->west, m->cellWidthDeg, m->columns, &jFirst,
                 &jLast);
  for (int32_t i = iFirst; i < iLast; ++i) {
    const double latitude = m->north - (i + 0.5) * m->cellHeightDeg;
    if (!(latitude <= tile.lat && latitude > tileSouth)) continue;
    const int r = std::min(tile.rows - 1,
                           static_cast<int>(std::floor((tile.lat - latitude) / tile.cellHeightDeg)));
    for (int32_t j = jFirst; j < jLast; ++j) {
      const double longitude = m->west + (j + 0.5) * m->cellWidthDeg;
      if (!(longitude >= tile.lon && longitude < tileEast)) continue;
      const int k = std::min(tile.columns - 1,
                             static_cast<int>(std::floor((longitude - tile.lon) / tile.cellWidthDeg)));
      int16_t& cell = m->samples[static_cast<size_t>(i) * static_cast<size_t>(m->columns) +
                                 static_cast<size_t>(j)];
      if (cell == tmf::kNoData)
        cell = samples[static_cast<size_t>(r) * static_cast<size_t>(tile.columns) +
                       static_cast<size_t>(k)];
    }
  }
}
