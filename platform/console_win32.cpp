#include "console.h"

#include <cstdio>

void setUpConsole() {
  std::setvbuf(stderr, nullptr, _IONBF, 0);
}
