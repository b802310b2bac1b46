#include "file_names.h"

#include <locale.h>
#include <wctype.h>

namespace {

// The code point of the UTF-8 sequence at text[i] and its length; 0 for a
// byte that starts no valid sequence (an overlong form, a surrogate, a cut
// sequence), which then stands for itself.
size_t decodeUtf8(const std::string& text, size_t i, char32_t* code) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char first = byte(i);
  size_t length = first >= 0xF0 && first <= 0xF4 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
  if (first >= 0xF5 || length == 0 || i + length > text.size()) return 0;
  char32_t value = first & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    value = value << 6 | (byte(i + k) & 0x3F);
  }
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < least[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code = value;
  return length;
}

void appendUtf8(char32_t code, std::string* out) {
  if (code < 0x800) {
    *out += static_cast<char>(0xC0 | code >> 6);
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | code >> 12);
    *out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | code >> 18);
    *out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    *out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
  }
  *out += static_cast<char>(0x80 | (code & 0x3F));
}

// glibc's C.UTF-8 knows the case of every Unicode letter, whatever locale
// the user runs under; without it only ASCII letters lose their case.
locale_t utf8Locale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

std::string pathInFolder(const std::string& folder, const std::string& name) {
  const bool separated = folder.empty() || folder.back() == '/' || folder.back() == '\\';
  return folder + (separated ? "" : "/") + name;
}

std::string comparedName(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const unsigned char byte = static_cast<unsigned char>(name[i]);
    char32_t code = 0;
    const size_t length = byte < 0x80 ? 0 : decodeUtf8(name, i, &code);
    if (length == 0) {
      out += byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : name[i];
      ++i;
      continue;
    }
    const locale_t locale = utf8Locale();
    const char32_t upper =
        locale ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(code), locale)) : code;
    appendUtf8(upper < 0x80 ? code : upper, &out);
    i += length;
  }
  return out;
}

bool namesDevice(const std::string&) {
  return false;
}
