#include "block_compressor.h"

#include <memory>

#include "deflate/deflate.h"

BlockCompressor deflateBlockCompressor(int level, int workers) {
  // Held by the function and its copies, not by the threads: a thread that
  // ends takes nothing with it (a thread_local with a destructor is not
  // safe at a thread's end under every C++ runtime: mingw-w64 frees its
  // storage first).
  auto compressors =
      std::make_shared<std::vector<std::unique_ptr<ZlibCompressor>>>(workers < 1 ? 1 : workers);
  return
      [level, compressors](int worker, const void* data, size_t size, std::vector<uint8_t>* out) {
        std::unique_ptr<ZlibCompressor>& compressor = compressors->at(static_cast<size_t>(worker));
        if (!compressor) compressor = std::make_unique<ZlibCompressor>(level);
        out->resize(compressor->bound(size));
        const size_t length = compressor->compress(data, size, out->data(), out->size());
        out->resize(length);
        return length > 0;
      };
}
