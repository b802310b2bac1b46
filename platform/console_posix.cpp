/*
 * Reads and writes through the C library's streams, which on POSIX pass bytes unchanged, so no
 * text needs converting.
 */
#include "console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "line_reader.h"

void setUpConsole() {
  for (int fd = 0; fd <= 2; ++fd) {
    // errno is looked at only after fcntl has failed, so a stale EBADF never passes for a closed
    // descriptor.
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free descriptor: this one.
    int opened = open("/dev/null", O_RDWR);
    if (opened > 2) close(opened);
  }
  std::setvbuf(stderr, nullptr, _IONBF, 0);
}

bool readTypedLine(std::string* line) {
  return readLine(stdin, line);
}

void writeFileToStandardError(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return;
  char buffer[1 << 16];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    std::fwrite(buffer, 1, got, stderr);
  std::fclose(file);
}
