// zlib's inflate in both builds: libdeflate has no stream of pieces.
#include <zlib.h>

#include <algorithm>
#include <climits>

#include "deflate.h"

struct StreamInflater::State {
  z_stream z{};
  bool ready = false;
};

StreamInflater::StreamInflater() : state_(new State) {}

StreamInflater::~StreamInflater() {
  if (state_->ready) inflateEnd(&state_->z);
}

void StreamInflater::reset() {
  State& s = *state_;
  // A failed init leaves the stream unready: inflate() then says kBadData.
  if (s.ready) {
    s.ready = inflateReset(&s.z) == Z_OK;
  } else {
    s.z = z_stream{};
    s.ready = inflateInit2(&s.z, -MAX_WBITS) == Z_OK;
  }
  s.z.next_in = Z_NULL;
  s.z.avail_in = 0;
}

void StreamInflater::give(const void* in, size_t size) {
  // Pieces are far below 4 GB: the zip reader gives its 256 KB input block.
  state_->z.next_in = static_cast<Bytef*>(const_cast<void*>(in));
  state_->z.avail_in = static_cast<uInt>(std::min<size_t>(size, UINT_MAX));
}

size_t StreamInflater::inputLeft() const {
  return state_->z.avail_in;
}

StreamInflater::Status StreamInflater::inflate(void* out, size_t room, size_t* produced) {
  State& s = *state_;
  if (!s.ready) return kBadData;
  z_stream& z = s.z;
  z.next_out = static_cast<Bytef*>(out);
  z.avail_out = static_cast<uInt>(std::min<size_t>(room, UINT_MAX));
  const uInt asked = z.avail_out;
  const int status = ::inflate(&z, Z_NO_FLUSH);
  *produced += asked - z.avail_out;
  switch (status) {
    case Z_OK:
      return kMore;
    case Z_STREAM_END:
      return kEnd;
    case Z_BUF_ERROR:
      return kStalled;
    default:
      return kBadData;
  }
}
