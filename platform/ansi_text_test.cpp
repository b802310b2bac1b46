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

}  // namespace
