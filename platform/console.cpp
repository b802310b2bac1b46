/*
 * Sends message bytes to standard error by length, so a zero byte does not end them.
 */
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

std::string shownInMessage(std::string_view text) {
  std::string shown(text);
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and become '?'.
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return shown;
}
