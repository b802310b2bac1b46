#include "file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ComparedName, OneFormForNamesThatWindowsTakesForOneFile) {
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {"533901.RAW", "533901.raw", true},
      {"FG-GML-5339-45-dem10b.raw", "fg-gml-5339-45-DEM10B.raw", true},
      {"\xc3\x89.raw", "\xc3\xa9.raw", true},          // É é
      {"\xce\xa9.raw", "\xcf\x89.raw", true},          // Ω ω
      {"\xef\xbc\xa1.raw", "\xef\xbd\x81.raw", true},  // Ａ ａ (full width)
      {"\xd0\x94.raw", "\xd0\xb4.raw", true},          // Д д
      {"\xf0\x90\x90\x80", "\xf0\x90\x90\xa8", true},  // Deseret 𐐀 𐐨, beyond 16 bits
      {"\xc3\xa9.raw", "e.raw", false},                // é is no e
      {"\xef\xbd\x81.raw", "a.raw", false},            // nor ａ an a
      {"\xc4\xb1.raw", "I.raw", false},                // ı, dotless, is no I
      {"\xc5\xbf.raw", "s.raw", false},                // ſ, long s, is no s
      {"\xc3\x9f.raw", "SS.raw", false},               // ß is one character, SS two
      {"\xe8\xa1\xa8.raw", "\xe8\xa1\xa8.raw", true},  // 表, no case
      {"a\xff\xc3.raw", "A\xff\xc3.RAW", true},        // bytes of no UTF-8, as they are
      {"a\xff.raw", "a\xfe.raw", false},
      {"\xc0\xae.raw", "..raw", false},  // an overlong "." is no "."
      {"a~2.raw", "a~3.raw", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(comparedName(c.a) == comparedName(c.b), c.same) << c.a << " / " << c.b;
}

TEST(PathInFolder, JoinedWithOneSeparator) {
  struct Case {
    std::string folder, path;
  };
  const Case cases[] = {
      {"g", "g/x.tif"}, {"g/", "g/x.tif"}, {"a\\g\\", "a\\g\\x.tif"},
      {"", "x.tif"},    {"/", "/x.tif"},
  };
  for (const Case& c : cases) EXPECT_EQ(pathInFolder(c.folder, "x.tif"), c.path) << c.folder;
}

}  // namespace
