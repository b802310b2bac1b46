// Names as both programs hold them: bytes in the system's ANSI code page, as
// typed, as read from a file list and as written to "dm50.inf". On a Japanese
// Windows that is Shift-JIS (code page 932), a double-byte code page: a lead
// byte (0x81-0x9F, 0xE0-0xFC) and the byte after it are one character, and
// that second byte may be 0x5C, the backslash, as in 表 (0x95 0x5C), ソ
// (0x83 0x5C), 能 (0x94 0x5C), 十 (0x8F 0x5C) or 予 (0x97 0x5C). Every scan of
// a name for "\", "/", ":" or "." steps over whole characters.
//
// The scans take the code page's test for a lead byte as an argument, so that
// they can be tried against any code page on any system.
#ifndef PLATFORM_ANSI_TEXT_H_
#define PLATFORM_ANSI_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

using LeadByteTest = bool (*)(unsigned char byte);

// The running system's own test: on Windows IsDBCSLeadByte of the active ANSI
// code page. Elsewhere never: names are UTF-8 or single-byte there, and no
// byte of a multi-byte UTF-8 character is below 0x80.
bool isAnsiLeadByte(unsigned char byte);

// Bytes of the character that starts at text[i]: 2 for a lead byte with a byte
// after it, otherwise 1 (a lead byte at the very end stands alone).
size_t characterLengthAt(std::string_view text, size_t i, LeadByteTest isLead = isAnsiLeadByte);

// Where the last single-byte character of `text` that is one of `characters`
// stands; npos when there is none. The second byte of a double-byte character
// is never taken for one.
size_t findLastCharacter(std::string_view text, std::string_view characters,
                         LeadByteTest isLead = isAnsiLeadByte);

// Characters in `text`, a double-byte character counting as one.
size_t countCharacters(std::string_view text, LeadByteTest isLead = isAnsiLeadByte);

// Whether the last byte of `text` is a lead byte with no second byte: a text
// cut inside a character, which would take whatever follows it as its own.
bool endsInsideCharacter(std::string_view text, LeadByteTest isLead = isAnsiLeadByte);

// Whether `text` is well-formed UTF-8: no stray continuation byte, no
// sequence cut short, no overlong form, no surrogate (U+D800-DFFF) and
// nothing above U+10FFFF.
bool isUtf8(std::string_view text);

// The UTF-8 form of ANSI bytes, for files that other programs read as UTF-8.
// On Windows through UTF-16 from the active code page; elsewhere names are
// UTF-8 already and are copied. False, `utf8` then unspecified, when the
// bytes spell no characters of the code page (elsewhere: are not UTF-8).
bool utf8FromAnsi(std::string_view ansi, std::string* utf8);

#endif  // PLATFORM_ANSI_TEXT_H_
