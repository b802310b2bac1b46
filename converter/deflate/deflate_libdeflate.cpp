// libdeflate: whole buffers, some three times zlib's speed at inflating and
// at compressing blocks at level 6, and a CRC-32 several times as fast.
#include <libdeflate.h>

#include <new>

#include "deflate.h"

const char* deflateLibraryName() {
  return "libdeflate " LIBDEFLATE_VERSION_STRING;
}

uint32_t crc32Of(const void* data, size_t size, uint32_t crc) {
  // libdeflate takes no data (a null pointer) as a request for the first
  // value, whatever the CRC so far.
  if (size == 0) return crc;
  return libdeflate_crc32(crc, data, size);
}

struct WholeInflater::State {
  libdeflate_decompressor* d = nullptr;
};

WholeInflater::WholeInflater() : state_(new State) {}

WholeInflater::~WholeInflater() {
  libdeflate_free_decompressor(state_->d);
}

InflateOutcome WholeInflater::inflate(const void* in, size_t inSize, void* out, size_t outSize,
                                      size_t* produced) {
  State& s = *state_;
  *produced = 0;
  // Without memory for its tables no stream can be read: taken as damage,
  // which makes the zip reader inflate the member piece by piece.
  if (!s.d && !(s.d = libdeflate_alloc_decompressor())) return InflateOutcome::kBadData;
  char none;
  size_t used = 0, given = 0;
  const libdeflate_result result = libdeflate_deflate_decompress_ex(
      s.d, in, inSize, outSize > 0 ? out : &none, outSize, &used, &given);
  if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
    *produced = outSize;
    return InflateOutcome::kTooLong;
  }
  if (result != LIBDEFLATE_SUCCESS || used != inSize) return InflateOutcome::kBadData;
  *produced = given;
  return given == outSize ? InflateOutcome::kWhole : InflateOutcome::kShort;
}

struct ZlibCompressor::State {
  int level = 6;
  libdeflate_compressor* c = nullptr;
};

ZlibCompressor::ZlibCompressor(int level) : state_(new State) {
  state_->level = level;
}

ZlibCompressor::~ZlibCompressor() {
  libdeflate_free_compressor(state_->c);
}

namespace {

// The compressor's tables (some hundreds of KB) are made at its first use.
libdeflate_compressor* compressorOf(libdeflate_compressor** c, int level) {
  if (!*c) *c = libdeflate_alloc_compressor(level);
  if (!*c) throw std::bad_alloc();  // out of memory, as a failed new
  return *c;
}

}  // namespace

size_t ZlibCompressor::bound(size_t size) {
  return libdeflate_zlib_compress_bound(compressorOf(&state_->c, state_->level), size);
}

size_t ZlibCompressor::compress(const void* in, size_t size, void* out, size_t room) {
  return libdeflate_zlib_compress(compressorOf(&state_->c, state_->level), in, size, out, room);
}
