/*
 * Converts through UTF-16, calling the system twice per step: first for the size, then to fill a
 * buffer of that size.
 */
#include "ansi_text.h"

#include <windows.h>

bool isAnsiLeadByte(unsigned char byte) {
  return IsDBCSLeadByte(byte) != 0;
}

bool utf8FromAnsi(std::string_view ansi, std::string* utf8) {
  utf8->clear();
  // MultiByteToWideChar fails on a length of 0, which would pass for invalid bytes below.
  if (ansi.empty()) return true;
  const int size = static_cast<int>(ansi.size());
  const int wideSize =
      MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), size, nullptr, 0);
  if (wideSize <= 0) return false;
  // The length passed is explicit, so wideSize counts no terminating 0.
  std::wstring wide(static_cast<size_t>(wideSize), L'\0');
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), size, &wide[0], wideSize);
  const int utf8Size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), wideSize,
                                           nullptr, 0, nullptr, nullptr);
  if (utf8Size <= 0) return false;
  utf8->resize(static_cast<size_t>(utf8Size));
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), wideSize, &(*utf8)[0], utf8Size,
                      nullptr, nullptr);
  return true;
}
