// Every GSI piece of one place in one grid, best data first. A piece is one
// GML file or one zip member; the pieces of a group lie in one secondary
// mesh, and the merged grid covers that mesh at the finest spacing among
// them. The products' grids nest exactly (a 10 m cell holds 2 x 2 cells of
// 5 m and 10 x 10 of 1 m); a merged cell looks at the cell of each piece that
// holds its centre, which is the cell that contains it whenever they nest.
//
// The cell rule: a merged cell asks the pieces in their order (comesBefore):
//   - a tuple with a value: the cell takes it and is settled;
//   - a sea tuple (海水面) without value: the cell is 0 m and settled, whatever
//     coarser pieces hold there, so that the finer coastline wins;
//   - anything else (no tuple there: an absent member, a cell before the
//     start point or after an early end; データなし; 内水面; other kinds
//     without value): the next piece is asked.
// A cell that no piece settles is 0 m, except where the first piece with a
// tuple there says inland water (内水面): those cells are filled from their
// shore afterwards, over the whole merged grid, as in a single file. Where
// the first tuple says データなし and a coarser one 内水面, the cell is 0 m.
#ifndef CONVERTER_GSI_BEST_DATA_H_
#define CONVERTER_GSI_BEST_DATA_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dem_head.h"
#include "dem_tile.h"

// What decides which of two pieces a merged cell asks first.
struct PieceRank {
  int64_t cellsPerMesh = 0;  // the piece's grid over its whole secondary mesh
  std::string surveyDate;    // "YYYY-MM-DD"; empty when the file gives none
  int listed = 0;            // the order of listing: sources, members within a zip
};

// Finer grids first (more cells over the secondary mesh); at equal grids the
// newer survey first, a piece without a date counting as the oldest; at equal
// dates the one listed first.
bool comesBefore(const PieceRank& a, const PieceRank& b);

// The pieces of these ranks (listed in this order), best first: their
// indices in the order a merged cell asks them.
std::vector<size_t> orderBestFirst(const std::vector<PieceRank>& ranks);

// The state of a merged cell while the pieces are laid in. The settled and
// waiting states are the CellKind the cell has in the tile at the end.
enum MergeState : uint8_t {
  kMergeValue = kCellValue,                    // settled by a value
  kMergeOpenAfterNoValue = kCellNoValue,       // open; its first tuple was no inland water
  kMergeOpenAfterInland = kCellInlandNoValue,  // open; its first tuple was inland water
  kMergeSea = kCellSeaNoValue,                 // settled by the sea: 0 m
  kMergeOpen = 4,                              // no piece had a tuple here so far
};

// The cell rule for one cell and the next piece's tuple there (of CellKind
// `kind` and, with a value, `value` metres): the cell's new state; a value
// that settles it is stored in *height, and a sea that settles it stores 0.
inline uint8_t layTuple(uint8_t state, uint8_t kind, int16_t value, int16_t* height) {
  if (state == kMergeValue || state == kMergeSea) return state;
  if (kind == kCellValue) {
    *height = value;
    return kMergeValue;
  }
  if (kind == kCellSeaNoValue) {
    *height = 0;
    return kMergeSea;
  }
  if (state != kMergeOpen) return state;
  return kind == kCellInlandNoValue ? kMergeOpenAfterInland : kMergeOpenAfterNoValue;
}

// The merged grid of one group: 2 bytes of height and 1 of state a cell.
class MergedGrid {
 public:
  // columns x rows cells, none of them settled; the memory of any former
  // grid is given back first.
  void reset(int columns, int rows);

  // The threads lay and finish split a large grid over, by rows (1 by
  // default): the grid and the tile are the same whatever the threads.
  void useThreads(int threads) { threads_ = threads; }

  // Lays a piece in, which must come after every piece laid before it:
  // `count` tuples of a grid `columns` x `rows` wide and high, the first for
  // cell `first`, each a height in whole metres (0 without value) and a
  // CellKind. `kinds` may be null when every tuple has a value. `code`
  // (spacingCode) is what the cells that the piece settles with a value note
  // as their source, when the grid keeps sources; `exact`, each tuple's
  // exact metres, what they take as their exact height, when the grid keeps
  // those (it must then be given).
  void lay(const PiecePlace& place, int columns, int rows, int first, int count,
           const int16_t* heights, const uint8_t* kinds, uint8_t code = 0,
           const float* exact = nullptr);

  // Whether reset() makes room for each cell's source (1 byte a cell), which
  // finish() hands to the tile; only the GeoTIFFs need it.
  void keepSources(bool keep) { keepSources_ = keep; }
  // Whether reset() makes room for each cell's exact height (a Float32 a
  // cell), which finish() hands to the tile (DemTile::exactHeights).
  void keepExact(bool keep) { keepExact_ = keep; }

  // Hands the grid to `tile`: settled cells with their heights, the rest 0 m
  // without value, inland water filled from its shore. The grid's memory
  // goes with it; reset() before the next group.
  void finish(DemTile* tile);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  const LargeVector<int16_t>& heights() const { return heights_; }
  const LargeVector<uint8_t>& states() const { return states_; }

 private:
  int columns_ = 0, rows_ = 0;
  int threads_ = 1;
  LargeVector<int16_t> heights_;
  LargeVector<uint8_t> states_;
  bool keepSources_ = false;
  LargeVector<uint8_t> sources_;  // per cell settled by a value, its piece's code
  bool keepExact_ = false;
  LargeVector<float> exact_;      // per cell settled by a value, its tuple's exact metres
  std::vector<int> pieceColumn_;  // per merged column, the piece's column or -1
};

#endif  // CONVERTER_GSI_BEST_DATA_H_
