/*
 * Turns a height grid into tile bytes; the result owns nothing but points into the grid or
 * *buffer, which must stay alive and unchanged while it is used.
 */
#include "tile_layout.h"

#include <cstring>

namespace {

bool hostIsLittleEndian() {
  const uint16_t one = 1;
  unsigned char first;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

}  // namespace

TileBytes layOutTile(const int16_t* heights, int columns, int rows, int thinout,
                     std::vector<unsigned char>* buffer) {
  // Division drops what is left over: 7 columns at step 3 give 2 samples, from columns 0 and 3.
  const size_t perRow = static_cast<size_t>(columns / thinout);
  const size_t tileRows = static_cast<size_t>(rows / thinout);
  if (thinout == 1 && hostIsLittleEndian())
    return TileBytes{heights, perRow * tileRows * sizeof(int16_t)};
  buffer->resize(perRow * tileRows * 2);
  unsigned char* out = buffer->data();
  for (size_t i = 0; i < tileRows; ++i) {
    const int16_t* row = heights + i * static_cast<size_t>(thinout) * static_cast<size_t>(columns);
    for (size_t j = 0; j < perRow; ++j) {
      // Unsigned, so that -1 splits as 0xFFFF into FF FF.
      const uint16_t sample = static_cast<uint16_t>(row[j * static_cast<size_t>(thinout)]);
      *out++ = static_cast<unsigned char>(sample & 0xff);
      *out++ = static_cast<unsigned char>(sample >> 8);
    }
  }
  return TileBytes{buffer->data(), buffer->size()};
}
