#include "exact_from_source.h"

namespace {

void resize(int columns, int rows, ExactTile* exact) {
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  exact->heights.columns = exact->sources.columns = columns;
  exact->heights.rows = exact->sources.rows = rows;
  exact->heights.samples.resize(cells);
  exact->sources.samples.resize(cells);
}

}  // namespace

void exactFromTile(DemTile* taken, int thinout, uint8_t code, ExactTile* exact) {
  const DemTile& tile = *taken;
  if (thinout == 1 && !tile.exactHeights().empty()) {
    // Every cell its own sample: the tile's own memory becomes the GeoTIFFs'
    // grids, each cell made what they hold where it stands.
    const int cells = tile.columns() * tile.rows();
    exact->heights.columns = exact->sources.columns = tile.columns();
    exact->heights.rows = exact->sources.rows = tile.rows();
    const bool ownSources = !tile.sources().empty();
    taken->handOver(&exact->heights.samples, &exact->sources.samples);
    if (!ownSources) exact->sources.samples.assign(static_cast<size_t>(cells), code);
    float* heights = exact->heights.samples.data();
    uint8_t* sources = exact->sources.samples.data();
    for (int cell = 0; cell < cells; ++cell) {
      if (tile.isSea(cell)) {
        heights[cell] = 0;
        sources[cell] = kSourceSea;
      } else if (!tile.hasValue(cell)) {
        heights[cell] = kNoHeight;
        sources[cell] = kSourceNothing;
      } else if (tile.isFilledWater(cell)) {
        sources[cell] = kSourceInlandWater;
      }
    }
    return;
  }
  const int columns = tile.columns() / thinout, rows = tile.rows() / thinout;
  resize(columns, rows, exact);
  size_t at = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c, ++at) {
      const int cell = r * thinout * tile.columns() + c * thinout;
      float height = kNoHeight;
      uint8_t source = kSourceNothing;
      if (tile.isSea(cell)) {
        height = 0;
        source = kSourceSea;
      } else if (tile.hasValue(cell)) {
        height = tile.exactHeights().empty() ? tile.heights()[static_cast<size_t>(cell)]
                                             : tile.exactHeights()[static_cast<size_t>(cell)];
        source = tile.isFilledWater(cell) ? uint8_t{kSourceInlandWater}
                 : tile.sources().empty() ? code
                                          : tile.sources()[static_cast<size_t>(cell)];
      }
      exact->heights.samples[at] = height;
      exact->sources.samples[at] = source;
    }
}

void exactFromMem(const ExactElevations& grid, int thinout, ExactTile* exact) {
  const int side = kGridSize / thinout;
  resize(side, side, exact);
  size_t at = 0;
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c, ++at) {
      const float height = grid.heights[r * thinout][c * thinout];
      const bool none = height == static_cast<float>(kNoData);
      exact->heights.samples[at] = none ? kNoHeight : height;
      exact->sources.samples[at] = none ? uint8_t{kSourceNothing} : uint8_t{kSourceMem};
    }
}
