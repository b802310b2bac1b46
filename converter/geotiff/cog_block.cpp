/*
 * Cuts one block out of a level's row-major samples and writes it differenced over a buffer zeroed
 * beforehand, so that cells outside the level need no code of their own.
 */
#include "cog_block.h"

#include <algorithm>
#include <cstring>

void differencedBlock(const SampleGrid& level, int across, int down, uint8_t* out) {
  std::memset(out, 0, kCogBlockBytes);
  const int firstColumn = across * kCogBlockSide;
  const int firstRow = down * kCogBlockSide;
  // A level 700 columns wide leaves 700 - 512 = 188 for its third block.
  const int columns = std::min(kCogBlockSide, level.columns - firstColumn);
  const int rows = std::min(kCogBlockSide, level.rows - firstRow);
  for (int r = 0; r < rows; ++r) {
    const int16_t* row =
        &level.samples[static_cast<size_t>(firstRow + r) * static_cast<size_t>(level.columns) +
                       static_cast<size_t>(firstColumn)];
    uint8_t* to = out + 2 * static_cast<size_t>(r) * kCogBlockSide;
    uint16_t before = 0;
    for (int c = 0; c < columns; ++c) {
      const uint16_t sample = static_cast<uint16_t>(row[c]);
      // Wraps modulo 2^16: 32767 followed by -32768 gives 32768 - 32767 = 1.
      const uint16_t difference = static_cast<uint16_t>(sample - before);
      to[2 * c] = static_cast<uint8_t>(difference);
      to[2 * c + 1] = static_cast<uint8_t>(difference >> 8);
      before = sample;
    }
  }
}
