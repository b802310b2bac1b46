// The grid of a GSI DEM source as it becomes a RAW tile: one GML file, or the
// tertiary members of a zip placed side by side into their secondary mesh.
// Cells start without value; the members' cells are placed in; inland water
// without value is filled from its neighbours; the rest without value is 0.
#ifndef CONVERTER_GSI_DEM_TILE_H_
#define CONVERTER_GSI_DEM_TILE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cell_kind.h"
#include "platform/large_memory.h"

class DemTile {
 public:
  // columns x rows cells, every one without value. Keeps the memory of the
  // largest tile so far for the next. With `exact`, the tile carries each
  // cell's Float32 metres beside its whole ones (exactHeights()).
  void reset(int columns, int rows, bool exact = false);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // Row 0 is the northern row, column 0 the western; no value is 0.
  const LargeVector<int16_t>& heights() const { return heights_; }
  // The heights as their sources give them, a Float32 a cell, where the tile
  // carries them (reset with `exact`, or taken with them); else empty. Of a
  // cell without value, whatever it is; a filled cell has its neighbour's.
  const LargeVector<float>& exactHeights() const { return exact_; }
  // Whether the cell has a height of its own or filled from a shore.
  bool hasValue(int cell) const { return !test(noValue_, cell); }
  // A cell without value that the sea settled (at 0 m), and one of inland
  // water whose height came from its shore.
  bool isSea(int cell) const { return !hasValue(cell) && test(seaOrFilled_, cell); }
  bool isFilledWater(int cell) const { return hasValue(cell) && test(seaOrFilled_, cell); }

  // Per cell, the source code of the piece whose value settled it, when the
  // tile is a group's that kept them (MergedGrid::keepSources); else empty.
  // reset() and take() empty it.
  const LargeVector<uint8_t>& sources() const { return sources_; }
  void takeSources(LargeVector<uint8_t>* sources) { sources_.swap(*sources); }
  // Hands the exact heights and the sources over, swapped with the memory
  // of *exact and *sources: the tile carries neither after it.
  void handOver(LargeVector<float>* exact, LargeVector<uint8_t>* sources) {
    exact_.swap(*exact);
    sources_.swap(*sources);
    LargeVector<float>().swap(exact_);
    LargeVector<uint8_t>().swap(sources_);
  }

  // Places `count` cells of a grid `columns` wide whose first cell is
  // `first`, the grid's north-west cell lying at (row0, column0) of the tile.
  // The grid must lie within the tile; heights without value must be 0.
  // `kinds` may be null when every cell has a value; `exact`, the cells'
  // exact heights, is read only when the tile carries them and must then
  // be given.
  void place(int row0, int column0, int columns, int first, int count, const int16_t* heights,
             const uint8_t* kinds, const float* exact = nullptr);

  // The same as reset(columns, rows) and then place(0, 0, columns, first,
  // count, heights->data(), kinds), but the heights (as many as the tile
  // has cells, beyond `count` whatever they are) are taken over, not
  // copied: *heights holds the tile's former memory after it. The exact
  // heights the same way when `exact` is given (the tile then carries
  // them), else the tile carries none.
  void take(int columns, int rows, int first, int count, LargeVector<int16_t>* heights,
            const uint8_t* kinds, LargeVector<float>* exact = nullptr);

  // Inland water without value takes its neighbours' heights, a layer per
  // round, so that a lake does not become a pit at 0 m: in each round, every
  // such cell with a 4-neighbour that had a value when the round began takes
  // the value of the first of them, in the order north, west, east, south.
  // Rounds go on until one changes nothing; cells none reaches stay 0.
  // Since a round reads only the state at its start, its cells may be
  // filled side by side, cut into runs of whole words of the bit sets.
  void fillInlandWater();

  // The threads take and fillInlandWater split a large tile over (1 by
  // default); the tile is the same whatever the threads.
  void useThreads(int threads) { threads_ = threads; }

 private:
  static bool test(const std::vector<uint64_t>& bits, int cell) {
    return bits[static_cast<size_t>(cell) >> 6] >> (cell & 63) & 1;
  }
  static void clear(std::vector<uint64_t>& bits, int cell) {
    bits[static_cast<size_t>(cell) >> 6] &= ~(uint64_t{1} << (cell & 63));
  }
  static void set(std::vector<uint64_t>& bits, int cell) {
    bits[static_cast<size_t>(cell) >> 6] |= uint64_t{1} << (cell & 63);
  }
  static void clearRange(std::vector<uint64_t>& bits, int from, int to) {
    for (; from < to && (from & 63) != 0; ++from) clear(bits, from);
    for (; to - from >= 64; from += 64) bits[static_cast<size_t>(from) >> 6] = 0;
    for (; from < to; ++from) clear(bits, from);
  }
  // Marks the cells without value among `count` from `cell` on.
  void markKinds(int cell, int count, const uint8_t* kinds);
  // Whether the cell is inland water still without value and, if a
  // neighbour has a value, takes it and leaves the waiting water.
  bool takeNeighbourValue(int cell);

  // The waiting cells of part `part` of a round: those of the part's cells
  // [begin, end) with a neighbour among `filled` (the round before's, in
  // cell order) take a value and are listed, in cell order, in *next.
  void fillRoundPart(const std::vector<uint32_t>& filled, size_t begin, size_t end,
                     std::vector<uint32_t>* next);

  int columns_ = 0;
  int rows_ = 0;
  int threads_ = 1;
  LargeVector<int16_t> heights_;
  LargeVector<float> exact_;
  std::vector<uint64_t> noValue_;      // a bit per cell
  std::vector<uint64_t> inlandWater_;  // inland water still waiting for a value
  // Sea where the cell has no value, filled inland water where it has: one
  // bit a cell tells both apart from the rest.
  std::vector<uint64_t> seaOrFilled_;
  LargeVector<uint8_t> sources_;
  std::vector<uint32_t> filled_;
  std::vector<std::vector<uint32_t>> partFilled_;  // each part's cells of a round
};

#endif  // CONVERTER_GSI_DEM_TILE_H_
