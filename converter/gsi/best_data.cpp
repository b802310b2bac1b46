#include "best_data.h"

#include <algorithm>

#include "work/ordered_work.h"

bool comesBefore(const PieceRank& a, const PieceRank& b) {
  if (a.cellsPerMesh != b.cellsPerMesh) return a.cellsPerMesh > b.cellsPerMesh;
  if (a.surveyDate != b.surveyDate) return a.surveyDate > b.surveyDate;
  return a.listed < b.listed;
}

std::vector<size_t> orderBestFirst(const std::vector<PieceRank>& ranks) {
  std::vector<size_t> order(ranks.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return comesBefore(ranks[a], ranks[b]); });
  return order;
}

void MergedGrid::reset(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  LargeVector<int16_t>().swap(heights_);
  LargeVector<uint8_t>().swap(states_);
  LargeVector<uint8_t>().swap(sources_);
  LargeVector<float>().swap(exact_);
  heights_.assign(cells, 0);
  states_.assign(cells, kMergeOpen);
  if (keepSources_) sources_.assign(cells, 0);
  if (keepExact_) exact_.assign(cells, 0.0f);
}

namespace {

// The piece's cell, counted over its whole mesh, that holds the centre of
// merged cell `cell` of `merged`: floor((cell + 1/2) x perMesh / merged).
int pieceCellOf(int cell, int merged, int perMesh) {
  return static_cast<int>((2 * static_cast<int64_t>(cell) + 1) * perMesh /
                          (2 * static_cast<int64_t>(merged)));
}

// Fewer cells than this are not worth a thread's hand-over.
constexpr size_t kCellsPerPart = size_t{1} << 18;

size_t rowsPerPart(int width) {
  return std::max<size_t>(1, kCellsPerPart / static_cast<size_t>(std::max(width, 1)));
}

// A run of n cells that a piece gives a value each: every open cell takes
// its tuple's height (and source and exact height, where kept), as layTuple
// does for a value, without a branch, so that the loop runs on vectors.
template <bool kSources, bool kExact>
void layValues(int16_t* __restrict h, uint8_t* __restrict s, uint8_t* __restrict source,
               float* __restrict x, const int16_t* __restrict from,
               const float* __restrict exactFrom, size_t n, uint8_t code) {
  // Every byte is read and written whatever the cell's state: a select of
  // two loaded values, no branch.
  for (size_t c = 0; c < n; ++c) {
    const uint8_t state = s[c];
    const bool open = (state != kMergeValue) & (state != kMergeSea);
    const int16_t height = from[c], before = h[c];
    h[c] = open ? height : before;
    if (kSources) {
      const uint8_t was = source[c];
      source[c] = open ? code : was;
    }
    if (kExact) {
      const float value = exactFrom[c], was = x[c];
      x[c] = open ? value : was;
    }
    s[c] = open ? uint8_t{kMergeValue} : state;
  }
}

}  // namespace

void MergedGrid::lay(const PiecePlace& place, int columns, int rows, int first, int count,
                     const int16_t* heights, const uint8_t* kinds, uint8_t code,
                     const float* exact) {
  pieceColumn_.assign(static_cast<size_t>(columns_), -1);
  int firstColumn = columns_, endColumn = 0;
  for (int c = 0; c < columns_; ++c) {
    const int column = pieceCellOf(c, columns_, place.columnsPerMesh) - place.column0;
    if (column < 0 || column >= columns) continue;
    pieceColumn_[static_cast<size_t>(c)] = column;
    firstColumn = std::min(firstColumn, c);
    endColumn = c + 1;
  }
  // The merged rows over the piece's rows lie in one run.
  int firstRow = rows_, endRow = 0;
  for (int r = 0; r < rows_; ++r) {
    const int row = pieceCellOf(r, rows_, place.rowsPerMesh) - place.row0;
    if (row < 0 || row >= rows) continue;
    firstRow = std::min(firstRow, r);
    endRow = r + 1;
  }
  if (firstColumn >= endColumn || firstRow >= endRow) return;
  // A piece on the merged grid's own spacing gives a run of merged columns
  // a run of its own.
  bool oneToOne = true;
  for (int c = firstColumn; c < endColumn && oneToOne; ++c)
    oneToOne = pieceColumn_[static_cast<size_t>(c)] ==
               pieceColumn_[static_cast<size_t>(firstColumn)] + (c - firstColumn);
  // Each merged row is laid from the piece alone, so rows may be laid side
  // by side.
  auto layRows = [&](size_t from, size_t to) {
    for (int r = static_cast<int>(from); r < static_cast<int>(to); ++r) {
      const int row = pieceCellOf(r, rows_, place.rowsPerMesh) - place.row0;
      // The tuple of the piece's cell (row, column) is number
      // row x columns + column - first; cells outside 0 .. count - 1 have
      // none.
      const int64_t base = static_cast<int64_t>(row) * columns - first;
      const size_t merged = static_cast<size_t>(r) * static_cast<size_t>(columns_);
      int16_t* h = heights_.data() + merged;
      uint8_t* s = states_.data() + merged;
      uint8_t* source = sources_.empty() ? nullptr : sources_.data() + merged;
      float* x = exact_.empty() ? nullptr : exact_.data() + merged;
      const int64_t runStart = base + pieceColumn_[static_cast<size_t>(firstColumn)];
      if (oneToOne && !kinds && runStart >= 0 && runStart + (endColumn - firstColumn) <= count) {
        // Every tuple of the run a value: layTuple without its branches,
        // each open cell taking the tuple's height.
        const size_t at = static_cast<size_t>(firstColumn);
        const size_t n = static_cast<size_t>(endColumn - firstColumn);
        const int16_t* from = heights + runStart;
        const float* exactFrom = x ? exact + runStart : nullptr;
        if (source && x)
          layValues<true, true>(h + at, s + at, source + at, x + at, from, exactFrom, n, code);
        else if (source)
          layValues<true, false>(h + at, s + at, source + at, nullptr, from, nullptr, n, code);
        else if (x)
          layValues<false, true>(h + at, s + at, nullptr, x + at, from, exactFrom, n, code);
        else
          layValues<false, false>(h + at, s + at, nullptr, nullptr, from, nullptr, n, code);
        continue;
      }
      for (int c = firstColumn; c < endColumn; ++c) {
        const int column = pieceColumn_[static_cast<size_t>(c)];
        if (column < 0 || s[c] == kMergeValue || s[c] == kMergeSea) continue;
        const int64_t tuple = base + column;
        if (tuple < 0 || tuple >= count) continue;
        s[c] = layTuple(s[c], kinds ? kinds[tuple] : uint8_t{kCellValue}, heights[tuple], &h[c]);
        // Cells settled before are passed over above: a value now is this
        // piece's.
        if (s[c] == kMergeValue) {
          if (source) source[c] = code;
          if (x) x[c] = exact[tuple];
        }
      }
    }
  };
  splitSideBySide(static_cast<size_t>(firstRow), static_cast<size_t>(endRow),
                  rowsPerPart(endColumn - firstColumn), threads_, layRows);
}

void MergedGrid::finish(DemTile* tile) {
  splitSideBySide(0, states_.size(), kCellsPerPart, threads_, [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
      if (states_[i] == kMergeOpen) states_[i] = kMergeOpenAfterNoValue;
  });
  // The tile's former memory is given back before the grid moves in, and the
  // grid's own after: a 1 m group's grid is some 250 MB.
  *tile = DemTile();
  tile->useThreads(threads_);
  const int cells = columns_ * rows_;
  tile->take(columns_, rows_, 0, cells, &heights_, states_.data(), keepExact_ ? &exact_ : nullptr);
  tile->takeSources(&sources_);
  LargeVector<int16_t>().swap(heights_);
  LargeVector<uint8_t>().swap(states_);
  LargeVector<uint8_t>().swap(sources_);
  LargeVector<float>().swap(exact_);
  tile->fillInlandWater();
}
