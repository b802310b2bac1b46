#include "block_compressor.h"

#include <memory>

#include "deflate.h"

BlockCompressor deflateBlockCompressor(int level) {
  return [level](const void* data, size_t size, std::vector<uint8_t>* out) {
    // One compressor a thread, kept from block to block: its state is some
    // hundreds of kilobytes that each block would otherwise allocate anew.
    thread_local std::unique_ptr<ZlibCompressor> compressor;
    thread_local int compressorLevel = 0;
    if (!compressor || compressorLevel != level) {
      compressor = std::make_unique<ZlibCompressor>(level);
      compressorLevel = level;
    }
    out->resize(compressor->bound(size));
    const size_t length = compressor->compress(data, size, out->data(), out->size());
    out->resize(length);
    return length > 0;
  };
}
