#include "exact_from_source.h"

namespace {

void resize(int columns, int rows, ExactTile* exact) {
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  exact->heights.columns = exact->sources.columns = columns;
  exact->heights.rows = exact->sources.rows = rows;
  exact->heights.samples.resize(cells);
  exact->sources.samples.resize(cells);
}

// What the GeoTIFFs hold of the tile's cell, given its height and source as
// a value would give them: the sea 0 m (kSourceSea), no data where it has
// no value, kSourceInlandWater where it was filled from its shore.
void settleCell(const DemTile& tile, int cell, float* height, uint8_t* source) {
  if (tile.isSea(cell)) {
    *height = 0;
    *source = kSourceSea;
  } else if (!tile.hasValue(cell)) {
    *height = kNoHeight;
    *source = kSourceNothing;
  } else if (tile.isFilledWater(cell)) {
    *source = kSourceInlandWater;
  }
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
    for (int cell = 0; cell < cells; ++cell) settleCell(tile, cell, &heights[cell], &sources[cell]);
    return;
  }
  const int columns = tile.columns() / thinout, rows = tile.rows() / thinout;
  resize(columns, rows, exact);
  size_t at = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c, ++at) {
      const int cell = r * thinout * tile.columns() + c * thinout;
      const size_t i = static_cast<size_t>(cell);
      float height = tile.exactHeights().empty() ? tile.heights()[i] : tile.exactHeights()[i];
      uint8_t source = tile.sources().empty() ? code : tile.sources()[i];
      settleCell(tile, cell, &height, &source);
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
