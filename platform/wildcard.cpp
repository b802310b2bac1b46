#include "wildcard.h"

#include <cstddef>

namespace {

char foldCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isWildcard(std::string_view pattern, size_t p, LeadByteTest isLead) {
  return characterLengthAt(pattern, p, isLead) == 1 && (pattern[p] == '*' || pattern[p] == '?');
}

bool sameCharacter(std::string_view pattern, size_t p, size_t patternLength, std::string_view name,
                   size_t n, size_t nameLength) {
  if (patternLength != nameLength) return false;
  if (patternLength == 1) return foldCase(pattern[p]) == foldCase(name[n]);
  return pattern.substr(p, patternLength) == name.substr(n, nameLength);
}

// True when the rest of the pattern can match the empty run.
bool matchesEmpty(std::string_view pattern, size_t p, LeadByteTest isLead) {
  for (; p < pattern.size(); p += characterLengthAt(pattern, p, isLead))
    if (!isWildcard(pattern, p, isLead)) return false;
  return true;
}

}  // namespace

bool matchesWildcard(std::string_view pattern, std::string_view name, LeadByteTest isLead) {
  if (name.empty()) return false;  // no entry has an empty name
  // Greedy matcher with one backtrack point: the last "*" seen. Positions
  // move by whole characters, so each stands at the start of one.
  size_t p = 0, n = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    const size_t nameLength = characterLengthAt(name, n, isLead);
    const size_t patternLength = p < pattern.size() ? characterLengthAt(pattern, p, isLead) : 0;
    if (patternLength == 1 && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (patternLength > 0 &&
               ((patternLength == 1 && pattern[p] == '?') ||
                sameCharacter(pattern, p, patternLength, name, n, nameLength))) {
      p += patternLength;
      n += nameLength;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      starN += characterLengthAt(name, starN, isLead);
      n = starN;
    } else {
      return false;
    }
  }
  return matchesEmpty(pattern, p, isLead);
}
