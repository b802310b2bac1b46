#include "block_compressor.h"

#include <zlib.h>

BlockCompressor deflateBlockCompressor(int level) {
  return [level](const void* data, size_t size, std::vector<uint8_t>* out) {
    uLongf length = compressBound(static_cast<uLong>(size));
    out->resize(length);
    if (compress2(out->data(), &length, static_cast<const Bytef*>(data), static_cast<uLong>(size),
                  level) != Z_OK)
      return false;
    out->resize(length);
    return true;
  };
}
