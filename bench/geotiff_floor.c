/* The floor of writing tiles as Cloud Optimized GeoTIFFs: each tile named on
 * the command line (little-endian Float32 metres, -9999 no data, -size
 * COLUMNS ROWS, default 1125 x 750) is read whole with large read calls, its
 * overviews computed (each cell the mean, in double, of the cells of its
 * 2 x 2 that have a value, -9999 where none has, until the longer side is
 * 256 samples or fewer), every level cut into 256 x 256 blocks (edge blocks
 * padded: a row goes on with its last sample, rows beyond the last are
 * -9999), each block's rows put through TIFF's floating-point predictor
 * (predictor 3: the samples' bytes in four planes, most significant first,
 * then each byte less the one before) and compressed by libdeflate as a zlib
 * stream at -level (default 6), on one thread; the compressed blocks of each
 * tile are written, one after another, to one file per tile in the working
 * folder. There is no TIFF structure: no writer of such files with that
 * library on one thread can be faster.
 * Prints one line on standard error: tiles, blocks, megabytes compressed,
 * seconds.
 * Usage: geotiff_floor [-size COLUMNS ROWS] [-level N] <tile.f32>... */
#include <fcntl.h>
#include <libdeflate.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { kSide = 256, kBlockBytes = 4 * kSide * kSide, kReadSize = 1 << 20 };
static const float kNoData = -9999.0f;

static void fail(const char* what, const char* name) {
  fprintf(stderr, "geotiff_floor: %s: %s\n", name, what);
  exit(1);
}

static void readTile(const char* name, float* samples, size_t bytes) {
  int in = open(name, O_RDONLY);
  if (in < 0) fail("cannot open", name);
  unsigned char* to = (unsigned char*)samples;
  size_t got = 0;
  ssize_t n;
  while (got < bytes &&
         (n = read(in, to + got, bytes - got < kReadSize ? bytes - got : kReadSize)) > 0)
    got += (size_t)n;
  close(in);
  if (got != bytes) fail("not the size given", name);
}

static void add(float cell, double* sum, int* count) {
  if (cell != kNoData) *sum += cell, ++*count;
}

static void halve(const float* in, int columns, int rows, float* out) {
  const int halfColumns = (columns + 1) / 2, halfRows = (rows + 1) / 2;
  for (int row = 0; row < halfRows; ++row) {
    const int top = 2 * row, bottom = top + 1 < rows ? top + 1 : -1;
    for (int column = 0; column < halfColumns; ++column) {
      const int left = 2 * column, right = left + 1 < columns ? left + 1 : -1;
      double sum = 0;
      int count = 0;
      add(in[(size_t)top * columns + left], &sum, &count);
      if (right >= 0) add(in[(size_t)top * columns + right], &sum, &count);
      if (bottom >= 0) {
        add(in[(size_t)bottom * columns + left], &sum, &count);
        if (right >= 0) add(in[(size_t)bottom * columns + right], &sum, &count);
      }
      *out++ = count == 0 ? kNoData : (float)(sum / count);
    }
  }
}

static void predictedBlock(const float* level, int columns, int rows, int across, int down,
                           unsigned char* out) {
  const int firstColumn = across * kSide, firstRow = down * kSide;
  const int width = columns - firstColumn < kSide ? columns - firstColumn : kSide;
  const int height = rows - firstRow < kSide ? rows - firstRow : kSide;
  float row[kSide];
  for (int r = 0; r < kSide; ++r) {
    if (r < height) {
      const float* from = level + (size_t)(firstRow + r) * columns + firstColumn;
      for (int c = 0; c < kSide; ++c) row[c] = from[c < width ? c : width - 1];
    } else {
      for (int c = 0; c < kSide; ++c) row[c] = kNoData;
    }
    unsigned char* to = out + 4 * (size_t)r * kSide;
    for (int c = 0; c < kSide; ++c) {
      uint32_t bits;
      memcpy(&bits, &row[c], 4);
      for (int b = 0; b < 4; ++b) to[b * kSide + c] = (unsigned char)(bits >> (8 * (3 - b)));
    }
    for (int i = 4 * kSide - 1; i > 0; --i) to[i] = (unsigned char)(to[i] - to[i - 1]);
  }
}

int main(int argc, char** argv) {
  int columns = 1125, rows = 750, level = 6, first = 1;
  while (first < argc && argv[first][0] == '-') {
    if (strcmp(argv[first], "-size") == 0 && first + 2 < argc) {
      columns = atoi(argv[first + 1]);
      rows = atoi(argv[first + 2]);
      first += 3;
    } else if (strcmp(argv[first], "-level") == 0 && first + 1 < argc) {
      level = atoi(argv[first + 1]);
      first += 2;
    } else {
      break;
    }
  }
  if (first >= argc || columns < 1 || rows < 1 || level < 1 || level > 12) {
    fprintf(stderr, "usage: geotiff_floor [-size COLUMNS ROWS] [-level N] <tile.f32>...\n");
    return 2;
  }
  struct timespec start, stop;
  clock_gettime(CLOCK_MONOTONIC, &start);
  const size_t count = (size_t)columns * (size_t)rows;
  /* The full resolution and, after it, every overview: less than half as much again. */
  float* levels = malloc(2 * count * sizeof *levels + 16);
  struct libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
  unsigned char* block = malloc(kBlockBytes);
  const size_t bound = libdeflate_zlib_compress_bound(compressor, kBlockBytes);
  size_t room = 0, blocks = 0;
  unsigned char* packed = NULL;
  double compressed = 0;
  for (int i = first; i < argc; ++i) {
    readTile(argv[i], levels, count * sizeof *levels);
    size_t used = 0;
    float* grid = levels;
    int w = columns, h = rows;
    for (;;) {
      const int across = (w + kSide - 1) / kSide, down = (h + kSide - 1) / kSide;
      if (room < used + (size_t)across * down * bound) {
        room = 2 * (used + (size_t)across * down * bound);
        packed = realloc(packed, room);
      }
      for (int y = 0; y < down; ++y)
        for (int x = 0; x < across; ++x) {
          predictedBlock(grid, w, h, x, y, block);
          const size_t size =
              libdeflate_zlib_compress(compressor, block, kBlockBytes, packed + used, bound);
          if (size == 0) fail("a block did not compress", argv[i]);
          used += size;
          ++blocks;
        }
      if (w <= kSide && h <= kSide) break;
      float* next = grid + (size_t)w * h;
      halve(grid, w, h, next);
      grid = next;
      w = (w + 1) / 2;
      h = (h + 1) / 2;
    }
    char name[32];
    snprintf(name, sizeof name, "%d.out", i);
    int out = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || write(out, packed, used) != (ssize_t)used) fail("cannot write", name);
    close(out);
    compressed += (double)used;
  }
  clock_gettime(CLOCK_MONOTONIC, &stop);
  fprintf(stderr, "geotiff_floor: %d tiles, %zu blocks, %.3f MB compressed, %.3f s\n", argc - first,
          blocks, compressed / 1e6,
          (double)(stop.tv_sec - start.tv_sec) + (double)(stop.tv_nsec - start.tv_nsec) / 1e9);
  libdeflate_free_compressor(compressor);
  free(packed);
  free(block);
  free(levels);
  return 0;
}
