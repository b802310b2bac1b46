#include "console.h"

#include <cstdio>
#include <cstdlib>

void writeMessage(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void failWith(const std::string& text) {
  writeMessage(text);
  std::exit(1);
}
