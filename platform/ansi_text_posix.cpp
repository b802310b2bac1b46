/*
 * Scans step bytewise here, and conversion is a validated copy.
 */
#include "ansi_text.h"

bool isAnsiLeadByte(unsigned char) {
  return false;
}

bool utf8FromAnsi(std::string_view ansi, std::string* utf8) {
  if (!isUtf8(ansi)) return false;
  utf8->assign(ansi);
  return true;
}
