// zlib: where libdeflate does not build (mingw-w64), or where the build asks
// for it (KAVROLT_DEFLATE=zlib).
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <new>

#include "deflate.h"

namespace {

// zlib counts in uInt: longer buffers go in pieces. These hand the stream the
// next piece of its input, or of its room, once it has used up the last.
uInt pieceOf(size_t left) {
  return static_cast<uInt>(std::min<size_t>(left, UINT_MAX));
}

void giveInput(z_stream* z, const Bytef** next, size_t* left) {
  if (z->avail_in != 0 || *left == 0) return;
  z->next_in = const_cast<Bytef*>(*next);
  z->avail_in = pieceOf(*left);
  *next += z->avail_in;
  *left -= z->avail_in;
}

// False when the stream's room is used up and no room is left to give.
bool giveRoom(z_stream* z, Bytef** next, size_t* left) {
  if (z->avail_out != 0) return true;
  if (*left == 0) return false;
  z->next_out = *next;
  z->avail_out = pieceOf(*left);
  *next += z->avail_out;
  *left -= z->avail_out;
  return true;
}

}  // namespace

const char* deflateLibraryName() {
  return "zlib " ZLIB_VERSION;
}

uint32_t crc32Of(const void* data, size_t size, uint32_t crc) {
  // zlib takes no data (a null pointer) as a request for the first value.
  if (size == 0) return crc;
  return static_cast<uint32_t>(crc32_z(crc, static_cast<const Bytef*>(data), size));
}

struct WholeInflater::State {
  z_stream z{};
  bool ready = false;
};

WholeInflater::WholeInflater() : state_(new State) {}

WholeInflater::~WholeInflater() {
  if (state_->ready) inflateEnd(&state_->z);
}

InflateOutcome WholeInflater::inflate(const void* in, size_t inSize, void* out, size_t outSize,
                                      size_t* produced) {
  State& s = *state_;
  *produced = 0;
  z_stream& z = s.z;
  if (s.ready) {
    s.ready = inflateReset(&z) == Z_OK;
  } else {
    z = z_stream{};
    s.ready = inflateInit2(&z, -MAX_WBITS) == Z_OK;
  }
  if (!s.ready) return InflateOutcome::kBadData;
  const Bytef* nextIn = static_cast<const Bytef*>(in);
  size_t inLeft = inSize, outLeft = outSize;
  Bytef* nextOut = static_cast<Bytef*>(out);
  // One byte past the room tells a longer stream from one that ends there.
  Bytef beyond;
  bool probing = false;
  z.avail_in = 0;
  z.avail_out = 0;
  while (true) {
    giveInput(&z, &nextIn, &inLeft);
    if (!giveRoom(&z, &nextOut, &outLeft)) {
      z.next_out = &beyond;
      z.avail_out = 1;
      probing = true;
    }
    const int status = ::inflate(&z, Z_NO_FLUSH);
    if (probing && z.avail_out == 0) {
      *produced = outSize;
      return InflateOutcome::kTooLong;
    }
    if (status == Z_STREAM_END) {
      *produced = probing ? outSize : outSize - outLeft - z.avail_out;
      if (z.avail_in > 0 || inLeft > 0) return InflateOutcome::kBadData;
      return *produced == outSize ? InflateOutcome::kWhole : InflateOutcome::kShort;
    }
    // Z_BUF_ERROR: all the input is in and the stream is not done.
    if (status != Z_OK) return InflateOutcome::kBadData;
  }
}

struct ZlibCompressor::State {
  int level = 6;
  z_stream z{};
  bool ready = false;
};

ZlibCompressor::ZlibCompressor(int level) : state_(new State) {
  state_->level = level;
}

ZlibCompressor::~ZlibCompressor() {
  if (state_->ready) deflateEnd(&state_->z);
}

namespace {

// The stream's window and tables (some 256 KB at level 6) are made at its
// first use and kept for every block after.
z_stream& streamOf(z_stream* z, bool* ready, int level) {
  if (!*ready) {
    *z = z_stream{};
    if (deflateInit(z, level) != Z_OK) throw std::bad_alloc();  // out of memory, as a failed new
    *ready = true;
  }
  return *z;
}

}  // namespace

size_t ZlibCompressor::bound(size_t size) {
  return deflateBound(&streamOf(&state_->z, &state_->ready, state_->level), size);
}

size_t ZlibCompressor::compress(const void* in, size_t size, void* out, size_t room) {
  z_stream& z = streamOf(&state_->z, &state_->ready, state_->level);
  if (deflateReset(&z) != Z_OK) return 0;
  const Bytef* nextIn = static_cast<const Bytef*>(in);
  Bytef* nextOut = static_cast<Bytef*>(out);
  size_t inLeft = size, outLeft = room;
  z.avail_in = 0;
  z.avail_out = 0;
  while (true) {
    giveInput(&z, &nextIn, &inLeft);
    giveRoom(&z, &nextOut, &outLeft);
    const int status = deflate(&z, inLeft > 0 ? Z_NO_FLUSH : Z_FINISH);
    if (status == Z_STREAM_END) return room - outLeft - z.avail_out;
    // Z_BUF_ERROR: the room is full before the stream's end.
    if (status != Z_OK || (z.avail_out == 0 && outLeft == 0)) return 0;
  }
}
