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

// Columns and rows of the grid at `factor` times the finest spacing, rounded
// to the nearest whole: the tiles' spacings differ in the seventh digit (the
// datum shift is not the same everywhere) and the bounds arrive rounded to six
// decimals, so an exact count would add a sliver column.
void gridAt(const ResampleJob& job, double width, double height, double factor, double* columns,
            double* rows) {
  *columns = std::max(1.0, std::round((job.east - job.west) / (width * factor)));
  *rows = std::max(1.0, std::round((job.north - job.south) / (height * factor)));
}

bool fits(const ResampleJob& job, double width, double height, double factor) {
  double columns, rows;
  gridAt(job, width, height, factor, &columns, &rows);
  return columns * rows <= static_cast<double>(tmf::kMaxCells);
}

}  // namespace

bool planMosaic(const ResampleJob& job, tmf::Mosaic* mosaic, long long* coarsening,
                std::string* error) {
  double width = job.sources.front().cellWidthDeg;
  double height = job.sources.front().cellHeightDeg;
  for (const TileSource& s : job.sources) {
    width = std::min(width, s.cellWidthDeg);
    height = std::min(height, s.cellHeightDeg);
  }
  // The count of cells falls as the factor grows, so the smallest factor that
  // fits is found by doubling, then halving the interval. 10 m tiles over a
  // primary mesh and its margin (15750 x 10500 cells) need 2, 5 m tiles 4.
  double factor = 1;
  if (!fits(job, width, height, factor)) {
    double tooFew = 1, enough = 2;
    const double kLargestFactor = 1e15;
    while (!fits(job, width, height, enough)) {
      if (enough > kLargestFactor) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "the destination area (%.6f x %.6f degrees) is too large for a grid of "
                      "at most %llu cells",
                      job.east - job.west, job.north - job.south,
                      static_cast<unsigned long long>(tmf::kMaxCells));
        *error = text;
        return false;
      }
      tooFew = enough;
      enough *= 2;
    }
    while (enough - tooFew > 1) {
      const double middle = std::floor((tooFew + enough) / 2);
      (fits(job, width, height, middle) ? enough : tooFew) = middle;
    }
    factor = enough;
  }
  double columns, rows;
  gridAt(job, width, height, factor, &columns, &rows);
  width *= factor;
  height *= factor;
  *coarsening = static_cast<long long>(factor);
  mosaic->columns = static_cast<int32_t>(columns);
  mosaic->rows = static_cast<int32_t>(rows);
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
    samples[i] =
        static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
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
    const int r = std::min(
        tile.rows - 1, static_cast<int>(std::floor((tile.lat - latitude) / tile.cellHeightDeg)));
    for (int32_t j = jFirst; j < jLast; ++j) {
      const double longitude = m->west + (j + 0.5) * m->cellWidthDeg;
      if (!(longitude >= tile.lon && longitude < tileEast)) continue;
      const int k =
          std::min(tile.columns - 1,
                   static_cast<int>(std::floor((longitude - tile.lon) / tile.cellWidthDeg)));
      int16_t& cell = m->samples[static_cast<size_t>(i) * static_cast<size_t>(m->columns) +
                                 static_cast<size_t>(j)];
      if (cell == tmf::kNoData)
        cell = samples[static_cast<size_t>(r) * static_cast<size_t>(tile.columns) +
                       static_cast<size_t>(k)];
    }
  }
}
