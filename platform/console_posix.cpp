#include "console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

void setUpConsole() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free descriptor: this one.
    int opened = open("/dev/null", O_RDWR);
    if (opened > 2) close(opened);
  }
  std::setvbuf(stderr, nullptr, _IONBF, 0);
}
