// One block of a level as it goes to the compressor: 256 x 256 samples, each
// row horizontally differenced (TIFF Predictor 2: every sample but the row's
// first replaced by its difference from the one before, modulo 2^16), low
// byte first. A block at the level's east or south edge is filled up to its
// full size, as TIFF wants: a row goes on with its last sample (differences
// 0), and the rows beyond the last are 0; readers never show the filling.
#ifndef CONVERTER_GEOTIFF_COG_BLOCK_H_
#define CONVERTER_GEOTIFF_COG_BLOCK_H_

#include <cstddef>
#include <cstdint>

#include "cog_layout.h"
#include "sample_grid.h"

inline constexpr size_t kCogBlockBytes = 2 * kCogBlockSide * kCogBlockSide;

// Writes the kCogBlockBytes of the block `across`, `down` of `level` to `out`.
void differencedBlock(const SampleGrid& level, int across, int down, uint8_t* out);

#endif  // CONVERTER_GEOTIFF_COG_BLOCK_H_
