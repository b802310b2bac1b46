/* The floor of writing tiles as Cloud Optimized GeoTIFFs: each RAW tile named
 * on the command line (little-endian Int16, -size COLUMNS ROWS, default
 * 1125 x 750) is read whole with large read calls, its overviews computed
 * (each the 2 x 2 average of the level above, halves rounded away from zero,
 * until the longer side is 256 samples or fewer), every level cut into
 * 256 x 256 blocks (edge blocks padded: a row goes on with its last sample,
 * rows beyond the last are 0), each block horizontally differenced (TIFF
 * predictor 2 on 16 bits) and compressed by libdeflate as a zlib stream at
 * -level (default 6), on one thread; the compressed blocks of each tile are
 * written, one after another, to one file per tile in the working folder.
 * There is no TIFF structure: no writer of such files with that library on
 * one thread can be faster.
 * Prints one line on standard error: tiles, blocks, megabytes compressed,
 * seconds.
 * Usage: geotiff_floor [-size COLUMNS ROWS] [-level N] <tile.raw>... */
#include <fcntl.h>
#include <libdeflate.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { kSide = 256, kBlockBytes = 2 * kSide * kSide, kReadSize = 1 << 20 };

static void fail(const char* what, const char* name) {
  fprintf(stderr, "geotiff_floor: %s: %s\n", name, what);
  exit(1);
}

static void readTile(const char* name, int16_t* samples, size_t bytes) {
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

/* sum / count to the nearest integer, halves away from zero. */
static int roundedMean(int sum, int count) {
  return sum >= 0 ? (2 * sum + count) / (2 * count) : -((-2 * sum + count) / (2 * count));
}

static void halve(const int16_t* in, int columns, int rows, int16_t* out) {
  const int halfColumns = (columns + 1) / 2, halfRows = (rows + 1) / 2;
  for (int row = 0; row < halfRows; ++row) {
    const int top = 2 * row, bottom = top + 1 < rows ? top + 1 : top;
    for (int column = 0; column < halfColumns; ++column) {
      const int left = 2 * column, right = left + 1 < columns ? left + 1 : left;
      int sum = in[(size_t)top * columns + left], count = 1;
      if (right != left) sum += in[(size_t)top * columns + right], ++count;
      if (bottom != top) {
        sum += in[(size_t)bottom * columns + left], ++count;
        if (right != left) sum += in[(size_t)bottom * columns + right], ++count;
      }
      *out++ = (int16_t)roundedMean(sum, count);
    }
  }
}

static void differencedBlock(const int16_t* level, int columns, int rows, int across, int down,
                             unsigned char* out) {
  memset(out, 0, kBlockBytes);
  const int firstColumn = across * kSide, firstRow = down * kSide;
  const int width = columns - firstColumn < kSide ? columns - firstColumn : kSide;
  const int height = rows - firstRow < kSide ? rows - firstRow : kSide;
  for (int r = 0; r < height; ++r) {
    const int16_t* row = level + (size_t)(firstRow + r) * columns + firstColumn;
    unsigned char* to = out + 2 * (size_t)r * kSide;
    uint16_t before = 0;
    for (int c = 0; c < width; ++c) {
      const uint16_t sample = (uint16_t)row[c], difference = (uint16_t)(sample - before);
      to[2 * c] = (unsigned char)difference;
      to[2 * c + 1] = (unsigned char)(difference >> 8);
      before = sample;
    }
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
    fprintf(stderr, "usage: geotiff_floor [-size COLUMNS ROWS] [-level N] <tile.raw>...\n");
    return 2;
  }
  struct timespec start, stop;
  clock_gettime(CLOCK_MONOTONIC, &start);
  const size_t count = (size_t)columns * (size_t)rows;
  /* The full resolution and, after it, every overview: less than half as much again. */
  int16_t* levels = malloc(2 * count * sizeof *levels + 16);
  struct libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
  unsigned char* block = malloc(kBlockBytes);
  const size_t bound = libdeflate_zlib_compress_bound(compressor, kBlockBytes);
  size_t room = 0, blocks = 0;
  unsigned char* packed = NULL;
  double compressed = 0;
  for (int i = first; i < argc; ++i) {
    readTile(argv[i], levels, count * sizeof *levels);
    size_t used = 0;
    int16_t* grid = levels;
    int w = columns, h = rows;
    for (;;) {
      const int across = (w + kSide - 1) / kSide, down = (h + kSide - 1) / kSide;
      if (room < used + (size_t)across * down * bound) {
        room = 2 * (used + (size_t)across * down * bound);
        packed = realloc(packed, room);
      }
      for (int y = 0; y < down; ++y)
        for (int x = 0; x < across; ++x) {
          differencedBlock(grid, w, h, x, y, block);
          const size_t size =
              libdeflate_zlib_compress(compressor, block, kBlockBytes, packed + used, bound);
          if (size == 0) fail("a block did not compress", argv[i]);
          used += size;
          ++blocks;
        }
      if (w <= kSide && h <= kSide) break;
      int16_t* next = grid + (size_t)w * h;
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
