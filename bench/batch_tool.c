/* Stands in for a terrain tool that takes a fixed time: waits SLEEP_MS
 * milliseconds (0 unless built with -DSLEEP_MS=...), then leaves an empty
 * file under its last argument when it has two or more, as tmfcompress.exe
 * and tmf2bgl.exe leave their outputs, and exits 0. */
#define _POSIX_C_SOURCE 199309L
#include <stdio.h>
#include <time.h>

#ifndef SLEEP_MS
#define SLEEP_MS 0
#endif

int main(int argc, char** argv) {
  struct timespec wait = {SLEEP_MS / 1000, (SLEEP_MS % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0) {
  }
  if (argc > 2) {
    FILE* output = fopen(argv[argc - 1], "wb");
    if (output) fclose(output);
  }
  return 0;
}
