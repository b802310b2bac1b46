/* The inflate floor of a conversion of zip files: each zip named on the
 * command line is read whole with large read calls, every member is inflated
 * into a buffer of the size its central directory gives and its CRC-32
 * checked, by zlib or by libdeflate, on one thread or several (each member
 * to the next free thread, each thread with its own decompressor); then one
 * tile of -tile BYTES (default 1125 x 750 x 2) per zip is written into the
 * working folder. Members are not parsed: no converter that inflates and
 * checks every member with that library on that many threads can be faster.
 * Prints one line on standard error: library, threads, members, megabytes
 * inflated, seconds.
 * Usage: inflate_floor [-zlib | -libdeflate] [-j THREADS] [-tile BYTES] <zip>... */
#include <fcntl.h>
#include <libdeflate.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

enum { kReadSize = 1 << 20, kMaxThreads = 64 };

struct Member {
  const unsigned char* data; /* compressed */
  size_t packed, size;
  uint32_t crc;
  int stored;
};

static struct Member* members;
static size_t memberCount;
static size_t nextMember;
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static int useZlib;
static int failed;

static uint32_t le16(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8;
}
static uint32_t le32(const unsigned char* p) {
  return le16(p) | le16(p + 2) << 16;
}

static void fail(const char* what, const char* name) {
  fprintf(stderr, "inflate_floor: %s: %s\n", name, what);
  exit(1);
}

static unsigned char* readWhole(const char* name, size_t* size) {
  int in = open(name, O_RDONLY);
  if (in < 0) fail("cannot open", name);
  off_t length = lseek(in, 0, SEEK_END);
  lseek(in, 0, SEEK_SET);
  unsigned char* bytes = malloc((size_t)length + 1);
  size_t got = 0;
  ssize_t n;
  while (got < (size_t)length &&
         (n = read(in, bytes + got,
                   (size_t)length - got < kReadSize ? (size_t)length - got : kReadSize)) > 0)
    got += (size_t)n;
  close(in);
  if (got != (size_t)length) fail("short read", name);
  *size = got;
  return bytes;
}

/* The members of a zip without ZIP64 or split volumes, as the GSI writes. */
static void addMembers(const char* name, const unsigned char* zip, size_t size) {
  size_t end = size >= 22 ? size - 22 : 0;
  while (end > 0 && le32(zip + end) != 0x06054b50) --end;
  if (size < 22 || le32(zip + end) != 0x06054b50) fail("no central directory", name);
  size_t count = le16(zip + end + 10), at = le32(zip + end + 16);
  members = realloc(members, (memberCount + count) * sizeof *members);
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* h = zip + at;
    if (at + 46 > size || le32(h) != 0x02014b50) fail("bad central directory", name);
    const unsigned char* local = zip + le32(h + 42);
    struct Member* m = &members[memberCount++];
    m->stored = le16(h + 10) == 0;
    m->crc = le32(h + 16);
    m->packed = le32(h + 20);
    m->size = le32(h + 24);
    m->data = local + 30 + le16(local + 26) + le16(local + 28);
    at += 46 + le16(h + 28) + le16(h + 30) + le16(h + 32);
  }
}

static void* inflateMembers(void* unused) {
  (void)unused;
  struct libdeflate_decompressor* d = useZlib ? NULL : libdeflate_alloc_decompressor();
  z_stream z;
  memset(&z, 0, sizeof z);
  if (useZlib) inflateInit2(&z, -MAX_WBITS);
  unsigned char* out = NULL;
  size_t room = 0;
  for (;;) {
    pthread_mutex_lock(&lock);
    size_t i = nextMember++;
    pthread_mutex_unlock(&lock);
    if (i >= memberCount) break;
    const struct Member* m = &members[i];
    if (m->size > room) {
      free(out);
      room = m->size;
      out = malloc(room);
    }
    int ok;
    uint32_t crc;
    if (m->stored) {
      memcpy(out, m->data, m->size);
      ok = m->packed == m->size;
    } else if (useZlib) {
      inflateReset(&z);
      z.next_in = (Bytef*)m->data;
      z.avail_in = (uInt)m->packed;
      z.next_out = out;
      z.avail_out = (uInt)m->size;
      ok = inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_out == 0 && z.avail_in == 0;
    } else {
      ok = libdeflate_deflate_decompress(d, m->data, m->packed, out, m->size, NULL) ==
           LIBDEFLATE_SUCCESS;
    }
    crc = useZlib ? (uint32_t)crc32_z(0, out, m->size) : libdeflate_crc32(0, out, m->size);
    if (!ok || crc != m->crc) failed = 1;
  }
  free(out);
  if (useZlib) inflateEnd(&z);
  libdeflate_free_decompressor(d);
  return NULL;
}

int main(int argc, char** argv) {
  long tileBytes = 1125 * 750 * 2;
  int threads = 1, first = 1;
  while (first < argc && argv[first][0] == '-') {
    if (strcmp(argv[first], "-zlib") == 0) {
      useZlib = 1;
    } else if (strcmp(argv[first], "-libdeflate") == 0) {
      useZlib = 0;
    } else if (strcmp(argv[first], "-j") == 0 && first + 1 < argc) {
      threads = atoi(argv[++first]);
    } else if (strcmp(argv[first], "-tile") == 0 && first + 1 < argc) {
      tileBytes = atol(argv[++first]);
    } else {
      break;
    }
    ++first;
  }
  if (first >= argc || threads < 1 || threads > kMaxThreads) {
    fprintf(stderr,
            "usage: inflate_floor [-zlib | -libdeflate] [-j THREADS] [-tile BYTES] <zip>...\n");
    return 2;
  }
  struct timespec start, stop;
  clock_gettime(CLOCK_MONOTONIC, &start);
  unsigned char** zips = calloc((size_t)argc, sizeof *zips);
  for (int i = first; i < argc; ++i) {
    size_t size;
    zips[i] = readWhole(argv[i], &size);
    addMembers(argv[i], zips[i], size);
  }
  pthread_t ids[kMaxThreads];
  for (int t = 1; t < threads; ++t) pthread_create(&ids[t], NULL, inflateMembers, NULL);
  inflateMembers(NULL);
  for (int t = 1; t < threads; ++t) pthread_join(ids[t], NULL);
  if (failed) fail("a member did not inflate to its size and CRC-32", "inflate_floor");

  unsigned char* tile = calloc(1, (size_t)tileBytes);
  for (int i = first; i < argc; ++i) {
    char name[32];
    snprintf(name, sizeof name, "%d.out", i);
    int out = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || write(out, tile, (size_t)tileBytes) != tileBytes) fail("cannot write", name);
    close(out);
  }
  clock_gettime(CLOCK_MONOTONIC, &stop);
  double inflated = 0;
  for (size_t i = 0; i < memberCount; ++i) inflated += (double)members[i].size;
  fprintf(stderr, "inflate_floor: %s, %d thread%s, %zu members, %.1f MB, %.3f s\n",
          useZlib ? "zlib" : "libdeflate", threads, threads == 1 ? "" : "s", memberCount,
          inflated / 1e6,
          (double)(stop.tv_sec - start.tv_sec) + (double)(stop.tv_nsec - start.tv_nsec) / 1e9);
  return 0;
}
