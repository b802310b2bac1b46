/*
 * Scans walk from the first byte through characterLengthAt, because a byte's role depends on the
 * bytes before it.
 */
#include "ansi_text.h"

size_t characterLengthAt(std::string_view text, size_t i, LeadByteTest isLead) {
  // Needs i < text.size(), since text[i] is read before any bounds test.
  return isLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

size_t findLastCharacter(std::string_view text, std::string_view characters, LeadByteTest isLead) {
  size_t found = std::string_view::npos;
  for (size_t i = 0, length; i < text.size(); i += length) {
    length = characterLengthAt(text, i, isLead);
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
  // Start of the last character: 95 95 95 steps 0, 2 and ends alone; 95 95 stops at 0.
  size_t last = 0;
  for (size_t i = 0; i < text.size(); i += characterLengthAt(text, i, isLead)) last = i;
  return !text.empty() && last == text.size() - 1 && isLead(static_cast<unsigned char>(text[last]));
}
