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
      {"*.mem", "533945.MEM", true},   // ASCII letters ignore case
      {"*.MEM", "533945.mem", true},
      {"*.mem", "533945.memx", false},
      {"*.mem", "mem", false},
      {"5339*7.mem", "533917.mem", true},
      {"5339*7.mem", "533971.mem", false},
      {"54390*.mem", "543901.mem", true},
      {"54390*.mem", "543910.mem", false},
      {"*", ".", true},
      {"????", "5339", true},
      {"????", "999", true},           // trailing "?" also matches nothing
      {"????", "05339", false},
      {"????", "", false},
      {"a?c", "ac", false},
      {"a?c", "abc", true},
      {"*a*a*", "banana", true},
      {"*ab", "aab", true},
      {"x.raw", "X.RAW", true},
      {"Z", "z", true},                 // both ends of the alphabet fold
      {"a", "A", true},
      {"[", "{", false},                // and nothing beyond it
      {"@", "`", false},
      {"\x93\x8c*", "\x93\x8c.mem", true},  // bytes above 127 compare exactly
      {"\x93\x8c*", "\xb3\x8c.mem", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(FolderPartOf, EndsAtTheLastSeparator) {
  EXPECT_EQ(folderPartOf("*.mem"), "");
  EXPECT_EQ(folderPartOf("data\\5339\\5339*.mem"), "data/5339/");
  EXPECT_EQ(folderPartOf("/data/5339/5339*.mem"), "/data/5339/");
  EXPECT_EQ(folderPartOf("data\\"), "data/");
}

}  // namespace
