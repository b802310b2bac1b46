/*
 * Both functions turn one 256 x 256 block of a level into the bytes the compressor takes. They
 * fetch it row by row through a shared helper that fills up short rows, and they write the rows
 * below the level themselves.
 */
#include "cog_block.h"

#include <algorithm>
#include <cstring>

namespace {

// The samples of block row `r`, filled up to the block's width; false below
// the level.
template <typename Sample>
bool blockRow(const SampleGrid<Sample>& level, int across, int down, int r, Sample* row) {
  const int firstColumn = across * kCogBlockSide;
  const int y = down * kCogBlockSide + r;
  if (y >= level.rows) return false;
  // Of a level 600 wide, block 2 starts at column 512 and has 88 samples; the other 168 repeat the
  // last. A block past the east edge would leave no sample to repeat, so `across` must stay below
  // blocksAcross.
  const int columns = std::min(kCogBlockSide, level.columns - firstColumn);
  const Sample* from = &level.samples[static_cast<size_t>(y) * static_cast<size_t>(level.columns) +
                                      static_cast<size_t>(firstColumn)];
  std::copy(from, from + columns, row);
  std::fill(row + columns, row + kCogBlockSide, from[columns - 1]);
  return true;
}

}  // namespace

void predictedHeightBlock(const HeightGrid& level, int across, int down, uint8_t* out) {
  float row[kCogBlockSide];
  for (int r = 0; r < kCogBlockSide; ++r) {
    if (!blockRow(level, across, down, r, row)) std::fill(row, row + kCogBlockSide, kNoHeight);
    uint8_t* to = out + 4 * static_cast<size_t>(r) * kCogBlockSide;
    for (int c = 0; c < kCogBlockSide; ++c) {
      uint32_t bits;
      std::memcpy(&bits, &row[c], 4);
      for (int plane = 0; plane < 4; ++plane)
        to[plane * kCogBlockSide + c] = static_cast<uint8_t>(bits >> (24 - 8 * plane));
    }
    // Runs backwards so that to[i - 1] still holds its original value: 5, 7, 7 becomes 5, 2, 0.
    for (int i = 4 * kCogBlockSide; --i > 0;) to[i] = static_cast<uint8_t>(to[i] - to[i - 1]);
  }
}

void sourceBlock(const SourceGrid& level, int across, int down, uint8_t* out) {
  for (int r = 0; r < kCogBlockSide; ++r) {
    uint8_t* row = out + static_cast<size_t>(r) * kCogBlockSide;
    if (!blockRow(level, across, down, r, row)) std::fill(row, row + kCogBlockSide, uint8_t{0});
  }
}
