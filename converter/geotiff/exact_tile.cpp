/*
 * Reads the grid spacing in metres from the digits before the m that ends a map name, ignoring
 * trailing blanks.
 */
#include "exact_tile.h"

uint8_t spacingCode(const std::string& mapName) {
  const size_t end = mapName.find_last_not_of(' ');
  if (end == std::string::npos || mapName[end] != 'm') return kSourceNothing;
  const size_t space = mapName.find_last_of(' ', end);
  const size_t first = space == std::string::npos ? 0 : space + 1;
  if (first == end) return kSourceNothing;
  int metres = 0;
  for (size_t i = first; i < end; ++i) {
    if (mapName[i] < '0' || mapName[i] > '9') return kSourceNothing;
    // Checking the limit after each digit ends a long run of digits before metres can overflow.
    metres = metres * 10 + (mapName[i] - '0');
    // The codes from 50 on say other things than a spacing.
    if (metres >= kSourceMem) return kSourceNothing;
  }
  return static_cast<uint8_t>(metres);
}
