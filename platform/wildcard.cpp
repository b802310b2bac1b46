#include "wildcard.h"

#include <cstddef>

namespace {

char foldCase(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when the rest of the pattern can match the empty run.
bool matchesEmpty(std::string_view pattern, size_t p) {
  for (; p < pattern.size(); ++p)
    if (pattern[p] != '*' && pattern[p] != '?') return false;
  return true;
}

}  // namespace

bool matchesWildcard(std::string_view pattern, std::string_view name) {
  if (name.empty()) return false;  // no entry has an empty name
  // Greedy matcher with one backtrack point: the last "*" seen.
  size_t p = 0, n = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || foldCase(pattern[p]) == foldCase(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  return matchesEmpty(pattern, p);
}
