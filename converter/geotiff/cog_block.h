// One block of a level as it goes to the compressor: 256 x 256 samples. A
// block at the level's east or south edge is filled up to its full size, as
// TIFF wants: a row goes on with its last sample, and the rows beyond the
// last hold no data; readers never show the filling.
//
// Heights are Float32 with the floating-point predictor (TIFF Predictor 3):
// the 4 bytes of each of a row's 256 samples go into four planes of 256
// bytes, the most significant byte of every sample first, and then every
// byte of the row's 1024 but the first is replaced by its difference from
// the one before, modulo 256. Heights of a slope share their sign, exponent
// and high mantissa, so the first planes become runs of zeros.
//
// Source codes are bytes as they are: long runs of one code, which deflate
// takes whole, and no order among the codes that a difference would use.
#ifndef CONVERTER_GEOTIFF_COG_BLOCK_H_
#define CONVERTER_GEOTIFF_COG_BLOCK_H_

#include <cstddef>
#include <cstdint>

#include "cog_layout.h"
#include "sample_grid.h"

inline constexpr size_t kHeightBlockBytes = 4 * kCogBlockSide * kCogBlockSide;
inline constexpr size_t kSourceBlockBytes = kCogBlockSide * kCogBlockSide;

// Writes the kHeightBlockBytes of the block `across`, `down` of `level` to
// `out`; the rows below the level hold kNoHeight.
void predictedHeightBlock(const HeightGrid& level, int across, int down, uint8_t* out);

// Writes the kSourceBlockBytes of the block; the rows below the level hold 0.
void sourceBlock(const SourceGrid& level, int across, int down, uint8_t* out);

#endif  // CONVERTER_GEOTIFF_COG_BLOCK_H_
