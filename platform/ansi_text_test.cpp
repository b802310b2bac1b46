#include "ansi_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Code page 932 (Shift-JIS): lead bytes 0x81-0x9F and 0xE0-0xFC; the
// half-width katakana 0xA1-0xDF are single bytes.
bool isShiftJisLead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool neverLead(unsigned char) {
  return false;
}

// Names whose characters end in 0x5C: 表 95 5C, ソ 83 5C, 能 94 5C, 十 8F 5C,
// 予 97 5C; ｱ B1 is one byte.
#define HYOU "\x95\x5c"
#define SO "\x83\x5c"
#define NOU "\x94\x5c"
#define JUU "\x8f\x5c"
#define YO "\x97\x5c"
#define HALF_A "\xb1"

TEST(FindLastCharacter, StepsOverDoubleByteCharacters) {
  const size_t npos = std::string::npos;
  struct Case {
    std::string text, characters;
    size_t shiftJis, singleByte;  // the answer under code page 932, and byte by byte
  };
  const Case cases[] = {
      {"sj\\" HYOU "*.mem", "\\/:", 2, 4},
      {HYOU, "\\", npos, 1},
      {SO "\\" NOU, "\\/:", 2, 4},
      {JUU "\\" YO "\\", "\\", 5, 5},
      {"D:" YO, "\\/:", 1, 3},
      {HALF_A "\\x", "\\", 1, 1},  // a half-width katakana is a character of its own
      {"a\\\x95", "\\", 1, 1},     // a lead byte with nothing after it
      {NOU ".mem", ".", 2, 2},
      {"a.b." SO, ".", 3, 3},
      {"", ".", npos, npos},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findLastCharacter(c.text, c.characters, isShiftJisLead), c.shiftJis) << c.text;
    EXPECT_EQ(findLastCharacter(c.text, c.characters, neverLead), c.singleByte) << c.text;
  }
}

TEST(CountCharacters, DoubleByteCharacterIsOne) {
  EXPECT_EQ(countCharacters(HYOU SO "ab", isShiftJisLead), 4u);
  EXPECT_EQ(countCharacters(HALF_A HALF_A, isShiftJisLead), 2u);
  EXPECT_EQ(countCharacters("a\x95", isShiftJisLead), 2u);
  EXPECT_EQ(countCharacters(HYOU SO "ab", neverLead), 6u);
}

TEST(EndsInsideCharacter, OnlyALoneLeadByteAtTheEnd) {
  EXPECT_TRUE(endsInsideCharacter("a\x95", isShiftJisLead));
  EXPECT_TRUE(endsInsideCharacter("\x95\x95\x95", isShiftJisLead));
  EXPECT_FALSE(endsInsideCharacter("\x95\x95", isShiftJisLead));  // one character
  EXPECT_FALSE(endsInsideCharacter(HYOU, isShiftJisLead));
  EXPECT_FALSE(endsInsideCharacter(HALF_A, isShiftJisLead));
  EXPECT_FALSE(endsInsideCharacter("", isShiftJisLead));
  EXPECT_FALSE(endsInsideCharacter("a\x95", neverLead));
}

TEST(IsUtf8, EveryFormOfEveryLengthAndEachWayOfBreakingOne) {
  struct Case {
    std::string text;
    bool utf8;
  };
  const Case cases[] = {
      {"", true},
      {"533945.tif", true},
      {"\xc3\xa9", true},  // é
      {"\xe8\xa1\xa8"
       "1",
       true},                      // 表1
      {"\xf0\x9f\x97\xbb", true},  // U+1F5FB
      {"\xc2\x80", true},          // the first two-byte character
      {"\xef\xbf\xbf", true},      // U+FFFF
      {"\xf4\x8f\xbf\xbf", true},  // U+10FFFF, the last
      {"\xed\x9f\xbf", true},      // U+D7FF, below the surrogates
      {"\xe9", false},             // é in code page 1252
      {HYOU "1", false},           // 表1 in Shift-JIS
      {"\x80", false},             // a continuation byte alone
      {"a\xc3", false},            // cut short at the end
      {"\xe8\xa1", false},
      {"\xc3(", false},      // second byte not a continuation
      {"\xe8\xa1(", false},  // third byte not a continuation
      {"\xc0\xaf", false},   // overlong "/"
      {"\xc1\xbf", false},
      {"\xe0\x9f\xbf", false},      // overlong three-byte form
      {"\xf0\x8f\xbf\xbf", false},  // overlong four-byte form
      {"\xed\xa0\x80", false},      // a surrogate, U+D800
      {"\xf4\x90\x80\x80", false},  // past U+10FFFF
      {"\xf5\x80\x80\x80", false},
      {"\xff", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isUtf8(c.text), c.utf8) << c.text;
}

}  // namespace
