// What compresses one block of a GeoTIFF: the block's bytes in, a zlib stream
// (TIFF's Compression 8, "Adobe Deflate") out. Blocks are compressed side by
// side, so the function is called from several threads at once and must keep
// no state between calls.
#ifndef CONVERTER_GEOTIFF_BLOCK_COMPRESSOR_H_
#define CONVERTER_GEOTIFF_BLOCK_COMPRESSOR_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Replaces *out with the stream of the `size` bytes at `data`; false when
// memory runs out.
using BlockCompressor =
    std::function<bool(const void* data, size_t size, std::vector<uint8_t>* out)>;

// The run's deflate at `level` (1 to 9).
BlockCompressor deflateBlockCompressor(int level);

#endif  // CONVERTER_GEOTIFF_BLOCK_COMPRESSOR_H_
