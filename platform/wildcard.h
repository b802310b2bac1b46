// Matching of one file name against the last component of a search pattern,
// the way the Windows wildcard search does it: "*" is any run of characters,
// the empty run included, "?" is any one character, and ASCII letters compare
// without regard to case (data copied from a CD-ROM often has upper-case names).
// A double-byte character of the ANSI code page is one character: one "?"
// takes it whole, a "*" never ends between its two bytes, and its second byte
// is never folded as a letter.
#ifndef PLATFORM_WILDCARD_H_
#define PLATFORM_WILDCARD_H_

#include <string_view>

#include "ansi_text.h"

// As on Windows, "?" at the end of the pattern also matches nothing, so
// "????" matches every name of one to four characters.
bool matchesWildcard(std::string_view pattern, std::string_view name,
                     LeadByteTest isLead = isAnsiLeadByte);

#endif  // PLATFORM_WILDCARD_H_
