/*
 * Checks quoting, refusal and the length limit as plain text work, without starting an
 * interpreter. The lead byte test is passed in each time, so the same bytes can be read as
 * double-byte or single-byte text whatever the system's code page.
 */
#include "interpreter_command.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool isShiftJisLead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool neverLead(unsigned char) {
  return false;
}

#define HYOU "\x95\x5c"  // 表: its second byte is 0x5C

TEST(InterpreterLineFor, QuotesWhatNeedsIt) {
  struct Case {
    std::string argument, shiftJis, singleByte;
  };
  // The last case holds the bytes 95 5C 5C. Under isShiftJisLead only the final 5C is a backslash,
  // and it is doubled; under neverLead both are, so two become four before the closing quote.
  const Case cases[] = {
      {"5339.bgl", "5339.bgl", "5339.bgl"},
      // An empty argument is an argument still, not nothing.
      {"", "\"\"", "\"\""},
      {"out\\", "out\\", "out\\"},
      {"a b", "\"a b\"", "\"a b\""},
      {"a&b|c<d>e^f", "\"a&b|c<d>e^f\"", "\"a&b|c<d>e^f\""},
      {"a b\\", "\"a b\\\\\"", "\"a b\\\\\""},
      // The second byte of 表 is no backslash under code page 932; elsewhere
      // the byte 0x5C is one.
      {"a b" HYOU, "\"a b" HYOU "\"", "\"a b" HYOU "\\\""},
      {HYOU, "\"" HYOU "\"", "\"" HYOU "\\\""},
      {HYOU "\\", "\"" HYOU "\\\\\"", "\"" HYOU "\\\\\\\""},
  };
  for (const Case& c : cases) {
    const std::string prefix = "tmf2bgl.exe dm50c.tmf ";
    EXPECT_EQ(interpreterLineFor({"tmf2bgl.exe", "dm50c.tmf", c.argument}, isShiftJisLead),
              prefix + c.shiftJis);
    EXPECT_EQ(interpreterLineFor({"tmf2bgl.exe", "dm50c.tmf", c.argument}, neverLead),
              prefix + c.singleByte);
  }
}

TEST(PassesThroughInterpreter, RefusesWhatTheInterpreterWouldChange) {
  struct Case {
    std::string text;
    bool passes;
  };
  // A trailing 0x95 is refused when it still waits for its second byte; in "\x95\x95" the second
  // one completes the character.
  const Case cases[] = {
      {"a b" HYOU, true},       {"\xb1.bgl", true},   {"50%.bgl", false},
      {"say\"hi\".bgl", false}, {"tab\there", false}, {"cr\r", false},
      {"a\x95", false},         {HYOU "\x95", false}, {"\x95\x95", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(passesThroughInterpreter(c.text, isShiftJisLead), c.passes) << c.text;
  EXPECT_TRUE(passesThroughInterpreter("a\x95", neverLead));
}

TEST(FitsInterpreter, AtMost8191Characters) {
  EXPECT_TRUE(fitsInterpreter(std::string(8191, 'a'), isShiftJisLead));
  EXPECT_FALSE(fitsInterpreter(std::string(8192, 'a'), isShiftJisLead));
  std::string kanji;
  for (int i = 0; i < 4095; ++i) kanji += HYOU;  // 8190 bytes, 4095 characters
  // 4095 + 2 = 4097 characters when pairs count as one, but 8190 + 2 = 8192 when each byte counts,
  // one above the limit.
  EXPECT_TRUE(fitsInterpreter(kanji + "ab", isShiftJisLead));
  EXPECT_FALSE(fitsInterpreter(kanji + "ab", neverLead));
}

}  // namespace
