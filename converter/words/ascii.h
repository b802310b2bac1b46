// ASCII digits and letters, as the converter's texts compare them: bytes
// beyond ASCII (Shift_JIS, UTF-8) are no digits and no letters.
#ifndef CONVERTER_WORDS_ASCII_H_
#define CONVERTER_WORDS_ASCII_H_

#include <cstddef>
#include <string_view>

inline bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// A-Z as a-z, every other byte as it is.
inline char foldAsciiCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether a and b are the same but for the case of ASCII letters.
inline bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (foldAsciiCase(a[i]) != foldAsciiCase(b[i])) return false;
  return true;
}

#endif  // CONVERTER_WORDS_ASCII_H_
