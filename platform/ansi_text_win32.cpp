/*
 * Asks Windows on each call, turning any nonzero BOOL into true.
 */
#include "ansi_text.h"

#include <windows.h>

bool isAnsiLeadByte(unsigned char byte) {
  return IsDBCSLeadByte(byte) != 0;
}
