// What compresses one block of a GeoTIFF: the block's bytes in, a zlib stream
// (TIFF's Compression 8, "Adobe Deflate") out. Blocks are compressed side by
// side: the function is called from several threads at once, each as its own
// worker (0, 1, ...), which compresses one block at a time, so that state
// kept per worker needs no lock.
#ifndef CONVERTER_GEOTIFF_BLOCK_COMPRESSOR_H_
#define CONVERTER_GEOTIFF_BLOCK_COMPRESSOR_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Replaces *out with the stream of the `size` bytes at `data`, compressed by
// worker `worker`; false when memory runs out.
using BlockCompressor =
    std::function<bool(int worker, const void* data, size_t size, std::vector<uint8_t>* out)>;

// The run's deflate at `level` (1 to 9), for workers 0 to workers - 1. Each
// worker's deflate state (some hundreds of kilobytes) is made at its first
// block and kept for every block and file after it, until the last copy of
// the function is gone.
BlockCompressor deflateBlockCompressor(int level, int workers);

#endif  // CONVERTER_GEOTIFF_BLOCK_COMPRESSOR_H_
