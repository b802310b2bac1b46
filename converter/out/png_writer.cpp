#include "png_writer.h"

#include <zlib.h>

#include <cstdlib>

namespace {

// The filtered image goes to the start of the memory that holds the image:
// the stretch of filtered row j, [j (3w + 1), (j + 1) (3w + 1)), ends before
// pixel row j itself, at room + 3wj, once room >= 3w + j + 1; stb filters the
// rows in order, each from itself and the row above, and reads no pixel
// after. So stb's allocation of that size is served from there, once.
struct FilterRoom {
  unsigned char* memory = nullptr;
  size_t size = 0;
  bool handedOut = false;
};
FilterRoom filterRoom;

void* allocate(size_t size) {
  if (filterRoom.memory && !filterRoom.handedOut && size == filterRoom.size) {
    filterRoom.handedOut = true;
    return filterRoom.memory;
  }
  return std::malloc(size);
}

void release(void* memory) {
  if (!memory || memory != filterRoom.memory) std::free(memory);
}

// zlib's fastest level: a preview is written once and looked at once; level 2
// took a third longer on a mesh's preview for a file 4 % smaller.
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
#define STBIW_MALLOC allocate
#define STBIW_FREE release
// stb reallocates only in its own deflate, which the hook replaces.
#define STBIW_REALLOC std::realloc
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

size_t pngFilterRoom(int width, int height) {
  return 3 * static_cast<size_t>(width) + static_cast<size_t>(height);
}

bool writeRgbPng(std::FILE* file, unsigned char* memory, int width, int height) {
  // The "up" filter on every row: neighbouring rows of a shaded relief are
  // alike. Trying all five filters per row, stb's default, cost 60 % of the
  // deflate's instructions again on a mesh's preview, for a file no smaller.
  stbi_write_force_png_filter = 2;
  filterRoom = {memory, (3 * static_cast<size_t>(width) + 1) * static_cast<size_t>(height), false};
  Sink sink{file, false};
  const bool encoded =
      stbi_write_png_to_func(writeBytes, &sink, width, height, 3,
                             memory + pngFilterRoom(width, height), width * 3) != 0;
  filterRoom = {};
  return encoded && sink.written;
}
