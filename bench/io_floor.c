/* The I/O floor of a conversion: for each source named on the command line,
 * read the whole file with large read calls and write one 80,000-byte file
 * (the size of a 200 x 200 tile of 16-bit samples), or one of the size that
 * -tile gives, into the working folder. No converter that reads every source
 * and writes every tile can be faster.
 * Usage: io_floor [-tile BYTES] <file>...                                   */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kReadSize = 1 << 20, kTileBytes = 80000 };

int main(int argc, char** argv) {
  static char buffer[kReadSize];
  long tileBytes = kTileBytes;
  int first = 1;
  if (argc > 2 && strcmp(argv[1], "-tile") == 0) {
    tileBytes = atol(argv[2]);
    first = 3;
  }
  for (int i = first; i < argc; ++i) {
    int in = open(argv[i], O_RDONLY);
    if (in < 0) {
      perror(argv[i]);
      return 1;
    }
    ssize_t n;
    while ((n = read(in, buffer, sizeof buffer)) > 0) {
    }
    close(in);
    char name[32];
    snprintf(name, sizeof name, "%d.out", i);
    int out = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (long left = tileBytes; out >= 0 && left > 0;) {
      ssize_t chunk = left < kReadSize ? left : kReadSize;
      if (write(out, buffer, (size_t)chunk) != chunk) break;
      left -= chunk;
    }
    if (out < 0 || lseek(out, 0, SEEK_CUR) != tileBytes) {
      perror(name);
      return 1;
    }
    close(out);
  }
  return 0;
}
