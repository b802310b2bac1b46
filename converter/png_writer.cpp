#include "png_writer.h"

#include <zlib.h>

#include <cstdlib>

namespace {

// zlib's fastest level: a preview is written once and looked at once, and the
// higher levels cost several times the time for a file a tenth smaller.
constexpr int kDeflateLevel = 1;

// stb's compression hook: the filtered rows in, a zlib stream out, in memory
// that stb releases with free().
unsigned char* deflateRows(unsigned char* data, int size, int* outSize, int /*quality*/) {
  z_stream stream{};
  if (deflateInit(&stream, kDeflateLevel) != Z_OK) return nullptr;
  const uLong bound = deflateBound(&stream, static_cast<uLong>(size));
  auto* out = static_cast<unsigned char*>(std::malloc(bound));
  int status = Z_MEM_ERROR;
  if (out) {
    stream.next_in = data;
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(bound);
    status = deflate(&stream, Z_FINISH);
  }
  deflateEnd(&stream);
  if (status != Z_STREAM_END) {
    std::free(out);
    return nullptr;
  }
  *outSize = static_cast<int>(stream.total_out);
  return out;
}

unsigned int chunkCrc(const unsigned char* bytes, int size) {
  return static_cast<unsigned int>(crc32(0, bytes, static_cast<uInt>(size)));
}

}  // namespace

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_ZLIB_COMPRESS deflateRows
#define STBIW_CRC32 chunkCrc
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

struct Sink {
  std::FILE* file;
  bool written;
};

void writeBytes(void* context, void* bytes, int size) {
  auto* sink = static_cast<Sink*>(context);
  const size_t count = static_cast<size_t>(size);
  sink->written = std::fwrite(bytes, 1, count, sink->file) == count;
}

}  // namespace

bool writeRgbPng(std::FILE* file, const unsigned char* pixels, int width, int height) {
  // The "up" filter on every row: neighbouring rows of a shaded relief are
  // alike, and trying all five filters per row, stb's default, took longer
  // than the deflate.
  stbi_write_force_png_filter = 2;
  Sink sink{file, false};
  return stbi_write_png_to_func(writeBytes, &sink, width, height, 3, pixels, width * 3) != 0 &&
         sink.written;
}
