#include "dem_tile.h"

#include <algorithm>
#include <cstring>

namespace {

int lowestBit(uint64_t bits) {
#if defined(__GNUC__)
  return __builtin_ctzll(bits);
#else
  int bit = 0;
  while (!(bits >> bit & 1)) ++bit;
  return bit;
#endif
}

}  // namespace

void DemTile::reset(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  const size_t words = (cells + 63) / 64;
  heights_.assign(cells, 0);
  noValue_.assign(words, ~uint64_t{0});
  inlandWater_.assign(words, 0);
  seaOrFilled_.assign(words, 0);
  LargeVector<uint8_t>().swap(sources_);
}

void DemTile::place(int row0, int column0, int columns, int first, int count,
                    const int16_t* heights, const uint8_t* kinds) {
  int row = first / columns, column = first % columns;
  for (int i = 0; i < count; row++, column = 0) {
    const int n = std::min(columns - column, count - i);
    const int cell = (row0 + row) * columns_ + column0 + column;
    // Cells without value come as 0: the row goes in whole, and only the
    // cells without value are marked again.
    std::memcpy(&heights_[static_cast<size_t>(cell)], heights + i, sizeof(int16_t) * n);
    clearRange(noValue_, cell, cell + n);
    clearRange(seaOrFilled_, cell, cell + n);
    markKinds(cell, n, kinds ? kinds + i : nullptr);
    i += n;
  }
}

void DemTile::take(int columns, int rows, int first, int count, LargeVector<int16_t>* heights,
                   const uint8_t* kinds) {
  columns_ = columns;
  rows_ = rows;
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  const size_t words = (cells + 63) / 64;
  heights_.swap(*heights);
  int16_t* h = heights_.data();
  if (first > 0) std::memmove(h + first, h, sizeof(int16_t) * static_cast<size_t>(count));
  std::fill(h, h + first, int16_t{0});
  std::fill(h + first + count, h + cells, int16_t{0});
  noValue_.assign(words, ~uint64_t{0});
  inlandWater_.assign(words, 0);
  seaOrFilled_.assign(words, 0);
  LargeVector<uint8_t>().swap(sources_);
  clearRange(noValue_, first, first + count);
  markKinds(first, count, kinds);
}

void DemTile::markKinds(int cell, int count, const uint8_t* kinds) {
  if (!kinds) return;
  for (int j = 0; j < count;) {
    uint64_t eight;
    if (j + 8 <= count && (std::memcpy(&eight, kinds + j, 8), eight == 0)) {
      j += 8;
      continue;
    }
    if (kinds[j] != kCellValue) set(noValue_, cell + j);
    if (kinds[j] == kCellInlandNoValue) set(inlandWater_, cell + j);
    if (kinds[j] == kCellSeaNoValue) set(seaOrFilled_, cell + j);
    ++j;
  }
}

bool DemTile::takeNeighbourValue(int cell) {
  if (!test(inlandWater_, cell)) return false;
  const int row = cell / columns_, column = cell % columns_;
  int from = -1;
  if (row > 0 && !test(noValue_, cell - columns_))
    from = cell - columns_;
  else if (column > 0 && !test(noValue_, cell - 1))
    from = cell - 1;
  else if (column + 1 < columns_ && !test(noValue_, cell + 1))
    from = cell + 1;
  else if (row + 1 < rows_ && !test(noValue_, cell + columns_))
    from = cell + columns_;
  if (from < 0) return false;
  // The height is taken at once; the cell counts as having a value only when
  // the round is over, so that no cell of this round feeds another.
  heights_[static_cast<size_t>(cell)] = heights_[static_cast<size_t>(from)];
  clear(inlandWater_, cell);
  set(seaOrFilled_, cell);
  return true;
}

void DemTile::fillInlandWater() {
  filled_.clear();
  // The first round looks at every waiting cell; each later one only at the
  // neighbours of the cells the round before filled.
  for (size_t word = 0; word < inlandWater_.size(); ++word) {
    for (uint64_t bits = inlandWater_[word]; bits != 0; bits &= bits - 1) {
      const int cell = static_cast<int>(word * 64) + lowestBit(bits);
      if (takeNeighbourValue(cell)) filled_.push_back(static_cast<uint32_t>(cell));
    }
  }
  while (!filled_.empty()) {
    for (uint32_t cell : filled_) clear(noValue_, static_cast<int>(cell));
    nextFilled_.clear();
    for (uint32_t filled : filled_) {
      const int cell = static_cast<int>(filled);
      const int row = cell / columns_, column = cell % columns_;
      const int neighbours[4] = {row > 0 ? cell - columns_ : -1, column > 0 ? cell - 1 : -1,
                                 column + 1 < columns_ ? cell + 1 : -1,
                                 row + 1 < rows_ ? cell + columns_ : -1};
      for (int next : neighbours)
        if (next >= 0 && takeNeighbourValue(next))
          nextFilled_.push_back(static_cast<uint32_t>(next));
    }
    filled_.swap(nextFilled_);
  }
}
