/*
 * Walks double-byte text one whole character at a time and, separately, validates UTF-8. The scans
 * start at the first byte and advance by characterLengthAt, since a byte seen alone may be the
 * second half of a pair. isUtf8 takes no lead-byte test.
 */
#include "ansi_text.h"

size_t characterLengthAt(std::string_view text, size_t i, LeadByteTest isLead) {
  return isLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

size_t findLastCharacter(std::string_view text, std::string_view characters, LeadByteTest isLead) {
  size_t found = std::string_view::npos;
  for (size_t i = 0, length; i < text.size(); i += length) {
    length = characterLengthAt(text, i, isLead);
    // For 0x95 0x5C the length is 2, so the 0x5C is never compared with `characters`.
    if (length == 1 && characters.find(text[i]) != std::string_view::npos) found = i;
  }
  return found;
}

size_t countCharacters(std::string_view text, LeadByteTest isLead) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); i += characterLengthAt(text, i, isLead)) ++count;
  return count;
}

bool endsInsideCharacter(std::string_view text, LeadByteTest isLead) {
  size_t last = 0;
  for (size_t i = 0; i < text.size(); i += characterLengthAt(text, i, isLead)) last = i;
  // Three bytes 0x95 split as 2 + 1, leaving `last` at 2: cut. Two leave it at 0: whole.
  return !text.empty() && last == text.size() - 1 && isLead(static_cast<unsigned char>(text[last]));
}

bool isUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The lead byte tells the length; the second byte's range rules out the
    // overlong forms, the surrogates and what lies past U+10FFFF.
    size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      // 0xE0 0x9F 0xBF would spell U+07FF, which fits in two bytes.
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // Keeps text[i + k] below in range; i < size here, so the subtraction cannot wrap.
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const unsigned char byte = static_cast<unsigned char>(text[i + k]);
      if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) return false;
    }
    i += length;
  }
  return true;
}
