#include "dem_tile.h"

#include <algorithm>
#include <cstring>

#include "work/ordered_work.h"

namespace {

// The bits must not be 0: there is then no lowest bit to find, and the loop below would not end.
int lowestBit(uint64_t bits) {
#if defined(__GNUC__)
  return __builtin_ctzll(bits);
#else
  int bit = 0;
  while (!(bits >> bit & 1)) ++bit;
  return bit;
#endif
}

// Fewer than this are not worth a thread's hand-over: words of the bit
// sets (64 cells each), cells filled in a round.
constexpr size_t kWordsPerPart = 4096;
constexpr size_t kFilledPerPart = 8192;

}  // namespace

void DemTile::reset(int columns, int rows, bool exact) {
  columns_ = columns;
  rows_ = rows;
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  const size_t words = (cells + 63) / 64;
  heights_.assign(cells, 0);
  if (exact)
    exact_.assign(cells, 0.0f);
  else
    LargeVector<float>().swap(exact_);
  noValue_.assign(words, ~uint64_t{0});
  inlandWater_.assign(words, 0);
  seaOrFilled_.assign(words, 0);
  LargeVector<uint8_t>().swap(sources_);
}

void DemTile::place(int row0, int column0, int columns, int first, int count,
                    const int16_t* heights, const uint8_t* kinds, const float* exact) {
  int row = first / columns, column = first % columns;
  for (int i = 0; i < count; row++, column = 0) {
    const int n = std::min(columns - column, count - i);
    const int cell = (row0 + row) * columns_ + column0 + column;
    // Cells without value come as 0: the row goes in whole, and only the
    // cells without value are marked again.
    std::memcpy(&heights_[static_cast<size_t>(cell)], heights + i, sizeof(int16_t) * n);
    if (!exact_.empty())
      std::memcpy(&exact_[static_cast<size_t>(cell)], exact + i, sizeof(float) * n);
    clearRange(noValue_, cell, cell + n);
    clearRange(seaOrFilled_, cell, cell + n);
    markKinds(cell, n, kinds ? kinds + i : nullptr);
    i += n;
  }
}

void DemTile::take(int columns, int rows, int first, int count, LargeVector<int16_t>* heights,
                   const uint8_t* kinds, LargeVector<float>* exact) {
  columns_ = columns;
  rows_ = rows;
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  const size_t words = (cells + 63) / 64;
  heights_.swap(*heights);
  int16_t* h = heights_.data();
  if (first > 0) std::memmove(h + first, h, sizeof(int16_t) * static_cast<size_t>(count));
  std::fill(h, h + first, int16_t{0});
  std::fill(h + first + count, h + cells, int16_t{0});
  if (exact) {
    exact_.swap(*exact);
    float* e = exact_.data();
    if (first > 0) std::memmove(e + first, e, sizeof(float) * static_cast<size_t>(count));
  } else {
    LargeVector<float>().swap(exact_);
  }
  noValue_.assign(words, ~uint64_t{0});
  inlandWater_.assign(words, 0);
  seaOrFilled_.assign(words, 0);
  LargeVector<uint8_t>().swap(sources_);
  // Runs of whole words, so that no two parts write one word.
  const size_t end = static_cast<size_t>(first) + static_cast<size_t>(count);
  splitSideBySide(static_cast<size_t>(first) / 64, (end + 63) / 64, kWordsPerPart, threads_,
                  [&](size_t fromWord, size_t toWord) {
                    const int from = static_cast<int>(std::max(fromWord * 64, size_t(first)));
                    const int to = static_cast<int>(std::min(toWord * 64, end));
                    clearRange(noValue_, from, to);
                    markKinds(from, to - from, kinds ? kinds + (from - first) : nullptr);
                  });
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
  if (!exact_.empty()) exact_[static_cast<size_t>(cell)] = exact_[static_cast<size_t>(from)];
  clear(inlandWater_, cell);
  set(seaOrFilled_, cell);
  return true;
}

void DemTile::fillRoundPart(const std::vector<uint32_t>& filled, size_t begin, size_t end,
                            std::vector<uint32_t>* next) {
  next->clear();
  if (begin >= end) return;
  // The first round: every waiting cell of the part.
  if (filled.empty()) {
    for (size_t word = begin / 64; word < (end + 63) / 64; ++word) {
      for (uint64_t bits = inlandWater_[word]; bits != 0; bits &= bits - 1) {
        const int cell = static_cast<int>(word * 64) + lowestBit(bits);
        if (takeNeighbourValue(cell)) next->push_back(static_cast<uint32_t>(cell));
      }
    }
    return;
  }
  // A later one: the part's neighbours of the cells the round before
  // filled, which lie within a row of the part.
  const size_t row = static_cast<size_t>(columns_);
  const auto from = std::lower_bound(filled.begin(), filled.end(), begin < row ? 0 : begin - row);
  const auto to = std::upper_bound(from, filled.end(), end + row);
  for (auto f = from; f != to; ++f) {
    const int cell = static_cast<int>(*f);
    const int r = cell / columns_, column = cell % columns_;
    const int neighbours[4] = {r > 0 ? cell - columns_ : -1, column > 0 ? cell - 1 : -1,
                               column + 1 < columns_ ? cell + 1 : -1,
                               r + 1 < rows_ ? cell + columns_ : -1};
    for (int n : neighbours)
      if (n >= 0 && static_cast<size_t>(n) >= begin && static_cast<size_t>(n) < end &&
          takeNeighbourValue(n))
        next->push_back(static_cast<uint32_t>(n));
  }
  std::sort(next->begin(), next->end());
}

void DemTile::fillInlandWater() {
  const size_t cells = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
  const size_t words = (cells + 63) / 64;
  filled_.clear();
  // The parts of a round: runs of whole words (so that no two parts write
  // one word of the bit sets), each with about as many cells to look at.
  std::vector<size_t> bounds;
  auto cutIntoParts = [&] {
    bounds.assign(1, 0);
    const size_t work = filled_.empty() ? words : filled_.size();
    const size_t least = filled_.empty() ? kWordsPerPart : kFilledPerPart;
    const size_t parts =
        std::max<size_t>(1, std::min(static_cast<size_t>(std::max(threads_, 1)), work / least));
    for (size_t i = 1; i < parts; ++i) {
      const size_t at = work / parts * i + work % parts * i / parts;
      const size_t word = filled_.empty() ? at : filled_[at] / 64;
      if (word * 64 > bounds.back()) bounds.push_back(word * 64);
    }
    bounds.push_back(cells);
    partFilled_.resize(std::max(partFilled_.size(), bounds.size() - 1));
  };
  for (bool first = true; first || !filled_.empty(); first = false) {
    // The cells the round before filled have their values from this round
    // on, before any cell of it looks.
    for (uint32_t cell : filled_) clear(noValue_, static_cast<int>(cell));
    cutIntoParts();
    const size_t parts = bounds.size() - 1;
    runSideBySide(parts, threads_, [&](size_t p) {
      fillRoundPart(filled_, bounds[p], bounds[p + 1], &partFilled_[p]);
    });
    filled_.clear();
    for (size_t p = 0; p < parts; ++p)
      filled_.insert(filled_.end(), partFilled_[p].begin(), partFilled_[p].end());
  }
}
