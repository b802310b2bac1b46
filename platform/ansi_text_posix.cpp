/*
 * No byte leads here, so the scans go byte by byte.
 */
#include "ansi_text.h"

bool isAnsiLeadByte(unsigned char) {
  return false;
}
