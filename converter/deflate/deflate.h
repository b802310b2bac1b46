// DEFLATE (RFC 1951) for the converter: the zip members it reads and the
// blocks it compresses. The one place that names a deflate library:
// libdeflate where it builds (Linux), zlib where it does not (the mingw-w64
// build); the CMake option KAVROLT_DEFLATE=zlib takes zlib on Linux too.
// libdeflate works on whole buffers only, so what must be inflated piece by
// piece (StreamInflater) is zlib's in every build.
//
// Every object here holds its library's state and is used by one thread at a
// time; a thread keeps one and reuses it from block to block.
#ifndef CONVERTER_DEFLATE_DEFLATE_H_
#define CONVERTER_DEFLATE_DEFLATE_H_

#include <cstddef>
#include <cstdint>
#include <memory>

// The library behind WholeInflater and ZlibCompressor, with its version
// ("libdeflate 1.14", "zlib 1.2.13").
const char* deflateLibraryName();

// The CRC-32 of ISO 3309 (zip, PNG), continued from `crc` (0 to start).
uint32_t crc32Of(const void* data, size_t size, uint32_t crc = 0);

// What a raw deflate stream held, against the room given for it.
enum class InflateOutcome {
  kWhole,    // a stream that filled the room exactly and ended with the input
  kShort,    // a stream that ended with the input, short of the room
  kTooLong,  // more data than the room holds (the data up to there valid)
  kBadData,  // not a valid stream, cut short, or input left after its end
};

class WholeInflater {
 public:
  WholeInflater();
  ~WholeInflater();
  WholeInflater(const WholeInflater&) = delete;
  WholeInflater& operator=(const WholeInflater&) = delete;

  // Inflates the raw deflate stream in[0, inSize) into out[0, outSize), and
  // the bytes it gave (outSize unless kShort). Bytes of out are undefined
  // unless the outcome is kWhole or kShort.
  InflateOutcome inflate(const void* in, size_t inSize, void* out, size_t outSize,
                         size_t* produced);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Compression of blocks as zlib streams (RFC 1950: a 2-byte header, the raw
// deflate data and the Adler-32 of the block), as TIFF's DEFLATE compression
// holds them.
class ZlibCompressor {
 public:
  // Level 1 (fastest) to 9 (smallest).
  explicit ZlibCompressor(int level);
  ~ZlibCompressor();
  ZlibCompressor(const ZlibCompressor&) = delete;
  ZlibCompressor& operator=(const ZlibCompressor&) = delete;

  // Room enough for any block of `size` bytes compressed.
  size_t bound(size_t size);
  // The block in[0, size) compressed into out[0, room): the size written,
  // or 0 when it did not fit (never with room of at least bound(size)).
  size_t compress(const void* in, size_t size, void* out, size_t room);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A raw deflate stream inflated piece by piece, for a reader that needs only
// a stream's start or that cannot hold it whole.
class StreamInflater {
 public:
  StreamInflater();
  ~StreamInflater();
  StreamInflater(const StreamInflater&) = delete;
  StreamInflater& operator=(const StreamInflater&) = delete;

  // Starts a new stream.
  void reset();
  // Takes the next input: in[0, size), which must stay in place until
  // inputLeft() is 0.
  void give(const void* in, size_t size);
  size_t inputLeft() const;
  enum Status {
    kMore,     // progress made; the stream goes on
    kEnd,      // the stream's end reached
    kStalled,  // no progress possible: the input is used up (or no room)
    kBadData,  // not a valid stream
  };
  // Inflates into out[0, room) and adds the bytes given to *produced.
  Status inflate(void* out, size_t room, size_t* produced);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

#endif  // CONVERTER_DEFLATE_DEFLATE_H_
