#include "wildcard.h"

#include <gtest/gtest.h>

#include "file_search.h"

namespace {

TEST(MatchesWildcard, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.mem", "533945.mem", true},
      {"*.mem", "533945.MEM", true},  // ASCII letters ignore case
      {"*.MEM", "533945.mem", true},
      {"*.mem", "533945.memx", false},
      {"*.mem", "mem", false},
      {"5339*7.mem", "533917.mem", true},
      {"5339*7.mem", "533971.mem", false},
      {"54390*.mem", "543901.mem", true},
      {"54390*.mem", "543910.mem", false},
      {"*", ".", true},
      {"????", "5339", true},
      {"????", "999", true},  // trailing "?" also matches nothing
      {"????", "05339", false},
      {"????", "", false},
      {"a?c", "ac", false},
      {"a?c", "abc", true},
      {"*a*a*", "banana", true},
      {"*ab", "aab", true},
      {"x.raw", "X.RAW", true},
      {"Z", "z", true},  // both ends of the alphabet fold
      {"a", "A", true},
      {"[", "{", false},  // and nothing beyond it
      {"@", "`", false},
      {"\x93\x8c*", "\x93\x8c.mem", true},  // bytes above 127 compare exactly
      {"\x93\x8c*", "\xb3\x8c.mem", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

bool isShiftJisLead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool neverLead(unsigned char) {
  return false;
}

// Under code page 932 a double-byte character is one character, whatever its
// second byte: 表 95 5C, ソ 83 5C, ア 83 41 (second byte "A"), イ 83 43 and
// ツ 83 63 (second bytes "C" and "c"), 紙 8E 86; ｱ B1 is a single byte.
TEST(MatchesWildcard, ShiftJisTable) {
  struct Case {
    const char* pattern;
    const char* name;
    bool shiftJis, singleByte;
  };
  const Case cases[] = {
      {"?.mem", "\x95\x5c.mem", true, false},  // one "?" takes 表 whole
      {"??.mem", "\x95\x5c.mem", false, true},
      {"????", "\x95\x5c\x83\x5c\x95\x5c\x83\x5c", true, false},  // 表ソ表ソ
      {"????",
       "\x95\x5c\x83\x5c\x95\x5c\x83\x5c"
       "a",
       false, false},
      {"*A.mem", "\x83\x41.mem", false, true},  // a "*" never ends inside ア
      {"*a*",
       "\x83\x41"
       "bc",
       false, true},                                  // nor is ア's second byte an "a"
      {"\x83\x63.mem", "\x83\x43.mem", false, true},  // イ is no capital ツ
      {"\x83\x63.mem", "\x83\x63.MEM", true, true},
      {"\x95\x5c*", "\x95\x5c\x8e\x86.mem", true, true},  // 表* matches 表紙.mem
      {"*\x5c*", "\x95\x5c.mem", false, true},
      {"?.mem", "\xb1.mem", true, true},
      {"a?", "a\x95", true, true},  // a lone lead byte at the end
      {"*.mem", "\x83\x5c.mem", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesWildcard(c.pattern, c.name, isShiftJisLead), c.shiftJis)
        << c.pattern << " " << c.name;
    EXPECT_EQ(matchesWildcard(c.pattern, c.name, neverLead), c.singleByte)
        << c.pattern << " " << c.name;
  }
}

TEST(FolderPartOf, EndsAtTheLastSeparator) {
  EXPECT_EQ(folderPartOf("*.mem"), "");
  EXPECT_EQ(folderPartOf("data\\5339\\5339*.mem"), "data/5339/");
  EXPECT_EQ(folderPartOf("/data/5339/5339*.mem"), "/data/5339/");
  EXPECT_EQ(folderPartOf("data\\"), "data/");
}

}  // namespace
